#include "formats/CopcReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "LazTestData.h"
#include "TestFiles.h"
#include "formats/FormatError.h"

namespace stelvane {
namespace {

using testing::HasSubstr;

struct TEntry {
  TCopcKey Key;
  std::uint64_t Offset;
  std::int32_t Bytes;
  std::int32_t Points; // -1: a further page
};

std::string page(const std::vector<TEntry>& Entries) {
  std::string bytes;
  for (const TEntry& e : Entries) {
    char entry[32];
    std::memcpy(entry, &e.Key, 16);
    std::memcpy(entry + 16, &e.Offset, 8);
    std::memcpy(entry + 24, &e.Bytes, 4);
    std::memcpy(entry + 28, &e.Points, 4);
    bytes.append(entry, 32);
  }
  return bytes;
}

// A hierarchy of pages laid out one after another in memory; the first is the root page.
struct TPages {
  explicit TPages(const std::vector<std::vector<TEntry>>& Pages) {
    for (const auto& entries : Pages) {
      starts.push_back(bytes.size());
      bytes += page(entries);
    }
    bytes.resize(bytes.size() + 100000); // room the entries' node data point into
    source = std::make_unique<TMemorySource>(bytes, 0);
    info.RootOffset = 0;
    info.RootSize = Pages[0].size() * 32;
  }
  std::string bytes;
  std::vector<std::uint64_t> starts;
  std::unique_ptr<TMemorySource> source;
  TCopcInfo info;
};

std::vector<std::int32_t> pointsOf(const std::vector<TCopcNode>& Nodes) {
  std::vector<std::int32_t> points;
  for (const TCopcNode& node : Nodes)
    points.push_back(static_cast<std::int32_t>(node.Points));
  return points;
}

// Root 100 points; level 1: 30, 50, 40 and a page for the subtree of (2,0,0,0) with 60 + 10
// points on levels 2 and 3. Node offsets follow the points so file order is easy to read.
TPages workedPages() {
  return TPages({{{{0, 0, 0, 0}, 1000, 10, 100},
                  {{1, 0, 0, 0}, 1300, 10, 30},
                  {{1, 1, 0, 0}, 1500, 10, 50},
                  {{1, 0, 1, 0}, 1400, 10, 40},
                  {{2, 0, 0, 0}, 160, 64, -1}},
                 {{{2, 0, 0, 0}, 1600, 10, 60}, {{3, 0, 0, 0}, 1100, 10, 10}}});
}

TEST(CopcHierarchyTest, ChoosesLargestFirstThroughTheParentsWithinTheBudget) {
  const TPages pages = workedPages();
  struct Case {
    std::uint64_t Budget;
    std::vector<std::int32_t> Points; // of the chosen nodes in file order
    std::size_t PagesRead;
  };
  for (const Case& c :
       {Case{0, {100, 10, 30, 40, 50, 60}, 2}, Case{50, {100}, 1}, Case{100, {100}, 1},
        Case{190, {100, 40, 50}, 2}, Case{220, {100, 30, 40, 50}, 2}, Case{285, {100, 30, 40, 50, 60}, 2}}) {
    TCopcHierarchy hierarchy(*pages.source, pages.info);
    EXPECT_EQ(pointsOf(ChooseNodes(hierarchy, c.Budget)), c.Points) << c.Budget;
    EXPECT_EQ(hierarchy.PagesRead(), c.PagesRead) << c.Budget;
  }
}

TEST(CopcHierarchyTest, AViewLeavesOutWhatItDoesNotWantAndTakesWhatItWantsMostFirst) {
  const TPages pages = workedPages();
  // Out of view: the nodes at X 1 (the root is drawn whatever the view); the smaller the sooner.
  const TNodePriority view = [](const TCopcNode& Node) {
    return Node.Key.X == 1 ? -1.0 : 100.0 - Node.Points;
  };
  struct Case {
    std::uint64_t Budget;
    std::vector<std::int32_t> Points;
  };
  for (const Case& c : {Case{0, {100, 10, 30, 40, 60}}, Case{140, {100, 30}}, Case{170, {100, 30, 40}}}) {
    TCopcHierarchy hierarchy(*pages.source, pages.info);
    EXPECT_EQ(pointsOf(ChooseNodes(hierarchy, c.Budget, view)), c.Points) << c.Budget;
  }
  TCopcHierarchy hierarchy(*pages.source, pages.info);
  EXPECT_EQ(pointsOf(ChooseNodes(hierarchy, 140)),
            (std::vector<std::int32_t>{100, 40})); // without a view: 50 first, which does not fit
  // A child wanted more than its parent's siblings comes before them.
  const TNodePriority deeper = [](const TCopcNode& Node) {
    return Node.Key.Level == 2 ? 1000.0 : 100.0 - Node.Points;
  };
  TCopcHierarchy again(*pages.source, pages.info);
  EXPECT_EQ(pointsOf(ChooseNodes(again, 190, deeper)), (std::vector<std::int32_t>{100, 30, 60}));
}

TEST(CopcHierarchyTest, RefusesEntriesOutsideTheFileAndReadsAPageThatNamesItselfOnce) {
  const TPages outside({{{{0, 0, 0, 0}, 1u << 30, 10, 5}}});
  EXPECT_THROW(
      {
        try {
          TCopcHierarchy hierarchy(*outside.source, outside.info);
        } catch (const EFormatError& error) {
          EXPECT_STREQ(error.what(), "hierarchy: an entry lies outside the file");
          throw;
        }
      },
      EFormatError);
  const TPages loop({{{{0, 0, 0, 0}, 1000, 10, 5}, {{1, 0, 0, 0}, 0, 64, -1}}});
  TCopcHierarchy hierarchy(*loop.source, loop.info);
  EXPECT_EQ(pointsOf(ChooseNodes(hierarchy, 0)), std::vector<std::int32_t>{5});
}

// The bytes of a file, failing the first reads at chosen places as a flaky server would.
class TFlakySource : public TMemorySource {
public:
  TFlakySource(std::string Bytes, std::map<std::uint64_t, int> Failures)
      : TMemorySource(std::move(Bytes), 0), failures(std::move(Failures)) {}
  bool ReadAt(std::uint64_t Offset, char* Into, std::size_t Count) override {
    if (const auto at = failures.find(Offset); at != failures.end() && at->second > 0) {
      --at->second;
      throw EStelvaneError("lost the connection");
    }
    return TMemorySource::ReadAt(Offset, Into, Count);
  }

private:
  std::map<std::uint64_t, int> failures; // read offset: how many reads there fail
};

struct TCollect : TLazPointSink {
  TRecords Records;
  void Expect(std::uint64_t Count, std::uint64_t) override { Records.reserve(Count); }
  void Take(std::span<const TLazPoint> Points) override {
    Records.insert(Records.end(), Points.begin(), Points.end());
  }
};

class CopcFileTest : public testing::Test {
protected:
  void SetUp() override {
    path = LazTestFile("1.2-with-color.copc.laz");
    ASSERT_FALSE(path.empty());
    bytes = testsupport::ReadWholeFile(path);
  }
  std::string path;
  std::string bytes;
};

TEST_F(CopcFileTest, EveryNodeGivesThePointsOfTheWholeFileInItsOrder) {
  TMemorySource source(bytes, 0);
  TInputBuffer input(source);
  TCopcReader reader(source, input, 1 << 20, 2);
  const std::vector<TCopcNode> nodes = ChooseNodes(reader.Hierarchy(), 0);
  ASSERT_GT(nodes.size(), 1u);
  TCollect sink;
  reader.Load(nodes, sink);
  EXPECT_EQ(sink.Records, DecodeLazFile(path).Records);
  // Loaded again, the nodes come from the cache.
  TCollect again;
  const std::uint64_t cached = reader.Cache().Bytes();
  reader.Load(nodes, again);
  EXPECT_EQ(again.Records, sink.Records);
  EXPECT_EQ(reader.Cache().Bytes(), cached);
}

TEST_F(CopcFileTest, ANodeIsTriedThreeTimesThenLeftOutWithOneWarning) {
  std::vector<TCopcNode> nodes;
  {
    TMemorySource source(bytes, 0);
    TInputBuffer input(source);
    TCopcReader reader(source, input, 0);
    nodes = ChooseNodes(reader.Hierarchy(), 0);
  }
  ASSERT_GE(nodes.size(), 3u);
  // The first node fails twice and then loads; the second fails every time.
  TFlakySource source(bytes, {{nodes[0].Offset, 2}, {nodes[1].Offset, 3}});
  TInputBuffer input(source);
  TCopcReader reader(source, input, 0);
  TCollect sink;
  std::vector<std::string> warnings;
  reader.Load(nodes, sink, {}, [&](const std::string& Message) { warnings.push_back(Message); });
  EXPECT_EQ(sink.Records.size(), DecodeLazFile(path).Records.size() - nodes[1].Points);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "1 of " + std::to_string(nodes.size()) +
                             " nodes could not be read and are left out (lost the connection)");

  TFlakySource dead(bytes, {{nodes[0].Offset, 3}});
  TInputBuffer deadInput(dead);
  TCopcReader only(dead, deadInput, 0);
  EXPECT_THROW(only.Load({nodes[0]}, sink), EStelvaneError); // nothing at all to show: the error itself
}

TEST(CopcNodeCacheTest, KeepsTheRecentlyUsedNodesWithinItsLimit) {
  const auto points = [](std::size_t Count) { return std::make_shared<const std::vector<TLazPoint>>(Count); };
  TCopcNodeCache cache(10 * sizeof(TLazPoint));
  cache.Keep({1, 0, 0, 0}, points(4));
  cache.Keep({1, 1, 0, 0}, points(4));
  EXPECT_NE(cache.Find({1, 0, 0, 0}), nullptr);
  cache.Keep({1, 0, 1, 0}, points(4));
  EXPECT_NE(cache.Find({1, 0, 0, 0}), nullptr);
  EXPECT_EQ(cache.Find({1, 1, 0, 0}), nullptr);
  EXPECT_EQ(cache.Bytes(), 8 * sizeof(TLazPoint));
}

} // namespace
} // namespace stelvane
