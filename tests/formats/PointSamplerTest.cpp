#include "formats/PointSampler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

using TIndices = std::vector<std::uint64_t>;

// An owner of the kept points, told only their file indices: it gets room Grow points at a
// time, or, with ShortOfMemory, never more than its first room and lowers the limit instead.
struct TOwner {
  std::uint64_t Grow = 1000;
  bool ShortOfMemory = false;
  TIndices Kept;

  TIndices Sample(TPointSampler& Sampler, std::uint64_t Points) {
    for (std::uint64_t index = 0; index < Points; ++index) {
      auto choice = Sampler.Next();
      for (; choice == TPointSampler::scFull || choice == TPointSampler::scThin; choice = Sampler.Again()) {
        if (choice == TPointSampler::scThin)
          thin();
        else if (ShortOfMemory && !Kept.empty())
          Sampler.SetLimit(Kept.size());
        else
          Sampler.SetRoom(Kept.size() + Grow);
      }
      if (choice == TPointSampler::scKeep)
        Kept.push_back(index);
    }
    return Kept;
  }

  void thin() {
    TIndices half;
    for (std::size_t i = 0; i < Kept.size(); i += 2)
      half.push_back(Kept[i]);
    Kept = half;
  }
};

TEST(PointSamplerTest, ChoicesTable) {
  struct TCase {
    std::string Name;
    std::uint64_t Limit;    // 0: none
    std::uint64_t Expected; // 0: not told
    std::uint64_t Points;
    TOwner Owner;
    TIndices Kept;
  };
  const TCase cases[] = {
      {"no limit keeps all", 0, 0, 5, {}, {0, 1, 2, 3, 4}},
      {"within the limit", 5, 5, 5, {}, {0, 1, 2, 3, 4}},
      {"count known: every third", 4, 10, 10, {}, {0, 3, 6, 9}},
      {"count known: every second", 4, 8, 8, {}, {0, 2, 4, 6}},
      {"count unknown: doubles twice", 4, 0, 9, {}, {0, 4, 8}},
      {"count unknown, odd limit", 3, 0, 7, {}, {0, 4}},
      {"count too low: doubles as if unknown", 4, 4, 9, {}, {0, 4, 8}},
      {"count unknown: sample up to the end", 4, 0, 16, {}, {0, 4, 8, 12}},
      {"a limit of one", 1, 0, 6, {}, {0}},
      {"room in small steps", 0, 0, 7, {2, false, {}}, {0, 1, 2, 3, 4, 5, 6}},
      {"room in small steps, sampled", 4, 12, 12, {1, false, {}}, {0, 3, 6, 9}},
      {"memory short: a sample of what fits", 0, 0, 9, {4, true, {}}, {0, 4, 8}},
  };
  for (TCase c : cases) {
    SCOPED_TRACE(c.Name);
    TPointSampler sampler;
    if (c.Limit != 0)
      sampler.SetLimit(c.Limit);
    if (c.Expected != 0)
      sampler.Expect(c.Expected);
    EXPECT_EQ(c.Owner.Sample(sampler, c.Points), c.Kept);
    EXPECT_EQ(sampler.Kept(), c.Kept.size());
    EXPECT_EQ(sampler.Seen(), c.Points);
  }
}

// However long the file, the kept points are every Step-th from the first, no more than the limit,
// and reach to within a step of the end.
TEST(PointSamplerTest, UnknownCountsStayEvenlySpread) {
  for (std::uint64_t points : {1u, 2u, 99u, 100u, 101u, 1000u, 4097u}) {
    SCOPED_TRACE(points);
    TPointSampler sampler;
    sampler.SetLimit(100);
    const TIndices kept = TOwner{}.Sample(sampler, points);
    ASSERT_LE(kept.size(), 100u);
    for (std::size_t i = 0; i < kept.size(); ++i)
      EXPECT_EQ(kept[i], i * sampler.Step());
    EXPECT_GT(kept.back() + sampler.Step(), points - 1);
    EXPECT_GT(2 * kept.size(), std::min<std::uint64_t>(points, 100));
  }
}

} // namespace
} // namespace stelvane
