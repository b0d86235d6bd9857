#include "formats/write/WriteCloud.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "LazTestData.h"
#include "OpenTestSupport.h"
#include "WrittenFiles.h"
#include "formats/write/RecordConversion.h"

namespace stelvane {
namespace {

class WriteCloudTest : public TOpenFixture {
protected:
  std::string path(const std::string& Name) const { return (dir / Name).string(); }

  // The files in the folder, for showing that nothing is left behind.
  std::vector<std::string> folder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The input's records as the output must hold them: as they are, or converted for COPC.
std::vector<std::uint8_t> expectedRecords(const std::string& In, TWriteKind Kind, unsigned& Length) {
  const auto source = OpenRecords(In, {});
  const std::vector<std::uint8_t> records = AllRecords(*source);
  const TLasFileHeader& from = source->Header();
  Length = from.RecordLength;
  if (Kind != TWriteKind::wkCopc)
    return records;
  const TLasFileHeader to = ExtendedHeader(from, ExtendedFormat(from.Format));
  std::vector<std::uint8_t> converted(records.size() / from.RecordLength * to.RecordLength);
  for (std::size_t i = 0; i < records.size() / from.RecordLength; ++i)
    ConvertRecord(records.data() + i * from.RecordLength, from.Format, from.RecordLength,
                  converted.data() + i * to.RecordLength, to.Format, to.RecordLength);
  Length = to.RecordLength;
  return converted;
}

// The VLRs and EVLRs that describe the points, not their storage.
std::vector<std::string> describingRecords(const TLasFileHeader& Header) {
  std::vector<std::string> kept;
  for (const TLasVlr& vlr : Header.Vlrs)
    if (!IsStorageRecord(vlr))
      kept.push_back(vlr.UserId + "/" + std::to_string(vlr.RecordId) + "/" + vlr.Description + "/" +
                     vlr.Data);
  return kept;
}

// Writes In as Kind and reads it back: the same records (in any order for COPC), the same
// coordinate system and other records, the same scale and offset.
void expectRoundTrip(const std::string& In, const std::string& Out) {
  const TWriteKind kind = WriteKindOf(Out);
  WriteCloud(In, Out, {});
  unsigned length = 0;
  const std::vector<std::uint8_t> expected = expectedRecords(In, kind, length);
  const auto written = OpenRecords(Out, {});
  ASSERT_EQ(written->Header().RecordLength, length);
  const std::vector<std::uint8_t> back = AllRecords(*written);
  if (kind == TWriteKind::wkCopc) {
    EXPECT_TRUE(Sorted(back, length) == Sorted(expected, length)) << Out;
    const std::vector<std::uint8_t> nodes = CheckCopc(Out);
    EXPECT_TRUE(Sorted(nodes, length) == Sorted(expected, length)) << Out;
    if (!expected.empty()) { // and the viewer opens it
      CloudCount count;
      OpenCloud(Out, bitmapHeight, {}, count);
      EXPECT_EQ(count.InFile, expected.size() / length);
    }
  } else {
    EXPECT_EQ(written->Header().Format, OpenRecords(In, {})->Header().Format);
    EXPECT_TRUE(back == expected) << Out;
  }
  const TLasFileHeader source = OpenRecords(In, {})->Header();
  EXPECT_EQ(describingRecords(written->Header()), describingRecords(source));
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(written->Header().Scale[axis], source.Scale[axis]);
    EXPECT_EQ(written->Header().Offset[axis], source.Offset[axis]);
  }
}

const char* const realFiles[] = {"basefile.las",
                                 "1.2-with-color.las",
                                 "laszip-generated.laz",
                                 "faceraster_numerical_imprecision.laz",
                                 "1.2-with-color.copc.laz",
                                 "lone-star.laz",
                                 "lone-star.copc.laz",
                                 "las_with_several_extra_byte_bloc.laz"};

class RealFileTest : public WriteCloudTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RealFileTest, EveryKindReadsBackToTheFilesRecords) {
  const std::string in = LazTestFile(GetParam());
  if (in.empty())
    GTEST_SKIP() << GetParam() << " is not in the test data";
  for (const char* ending : {".las", ".laz", ".copc.laz"}) {
    SCOPED_TRACE(ending);
    expectRoundTrip(in, path(std::string("out") + ending));
  }
}

INSTANTIATE_TEST_SUITE_P(WriteCloudFiles, RealFileTest, ::testing::ValuesIn(realFiles), [](const auto& Info) {
  std::string name = Info.param;
  std::replace_if(
      name.begin(), name.end(), [](char C) { return !std::isalnum(static_cast<unsigned char>(C)); }, '_');
  return name;
});

// Every byte of every field of every point format, extra bytes, VLRs and EVLRs survive.
TEST_F(WriteCloudTest, EveryPointFormatSurvivesEveryKind) {
  for (int format = 0; format <= 10; ++format) {
    SCOPED_TRACE("format " + std::to_string(format));
    const std::string in = path("in" + std::to_string(format) + ".las");
    WriteRandomLas(in, format, 3, 70001, static_cast<std::uint32_t>(format) + 1);
    for (const char* ending : {".las", ".laz", ".copc.laz"}) {
      SCOPED_TRACE(ending);
      expectRoundTrip(in, path(std::string("out") + ending));
    }
  }
}

// LAZ to LAZ keeps the records; a file of no point is written too.
TEST_F(WriteCloudTest, RewritesItsOwnFilesAndEmptyOnes) {
  const std::string in = path("in.las");
  WriteRandomLas(in, 3, 0, 1234);
  WriteCloud(in, path("a.laz"), {});
  expectRoundTrip(path("a.laz"), path("b.laz"));
  expectRoundTrip(path("b.laz"), path("c.copc.laz"));
  expectRoundTrip(path("c.copc.laz"), path("d.copc.laz"));
  const std::string empty = path("empty.las");
  WriteRandomLas(empty, 7, 0, 0);
  for (const char* ending : {".las", ".laz", ".copc.laz"})
    expectRoundTrip(empty, path(std::string("empty-out") + ending));
}

// PLY and text become format 7 with colour, 6 without, in steps of the scale about an offset
// near the points, with their intensity, class and colour.
TEST_F(WriteCloudTest, MakesRecordsOfPlyAndText) {
  const std::string ply = writeFile("c.ply", "ply\nformat ascii 1.0\nelement vertex 2\nproperty double x\n"
                                             "property double y\nproperty double z\nproperty uchar red\n"
                                             "property uchar green\nproperty uchar blue\nend_header\n"
                                             "1000.5 2000.25 3.125 255 0 10\n1001.5 2001.25 4.125 1 2 3\n");
  WriteCloud(ply, path("c.las"), {});
  auto source = OpenRecords(path("c.las"), {});
  EXPECT_EQ(source->Header().Format, 7);
  std::vector<std::uint8_t> records = AllRecords(*source);
  ASSERT_EQ(records.size(), 2u * 36);
  const auto at = [&](std::size_t Record, std::size_t Offset, auto Type) {
    decltype(Type) value;
    std::memcpy(&value, records.data() + Record * 36 + Offset, sizeof value);
    return value;
  };
  const TLasFileHeader& h = source->Header();
  EXPECT_EQ(h.Scale[0], 0.001);
  EXPECT_DOUBLE_EQ(at(0, 0, std::int32_t()) * h.Scale[0] + h.Offset[0], 1000.5);
  EXPECT_DOUBLE_EQ(at(1, 4, std::int32_t()) * h.Scale[1] + h.Offset[1], 2001.25);
  EXPECT_DOUBLE_EQ(at(1, 8, std::int32_t()) * h.Scale[2] + h.Offset[2], 4.125);
  EXPECT_EQ(h.Offset[0], 1001); // near the middle, on a whole number
  EXPECT_EQ(at(0, 30, std::uint16_t()), 65535);
  EXPECT_EQ(at(0, 34, std::uint16_t()), 10 * 257);
  EXPECT_EQ(records[14], 0x11);

  // 16-bit colours keep every bit.
  const std::string wide = writeFile("w.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n"
                                              "property float y\nproperty float z\nproperty ushort red\n"
                                              "property ushort green\nproperty ushort blue\nend_header\n"
                                              "1 2 3 1000 65535 7\n");
  WriteCloud(wide, path("w.las"), {});
  records = AllRecords(*OpenRecords(path("w.las"), {}));
  ASSERT_EQ(records.size(), 36u);
  EXPECT_EQ(at(0, 30, std::uint16_t()), 1000);
  EXPECT_EQ(at(0, 32, std::uint16_t()), 65535);
  EXPECT_EQ(at(0, 34, std::uint16_t()), 7);

  const std::string text = writeFile("p.txt", "1 2 3 7\n4 5 6 9\n");
  TWriteOptions coarse;
  coarse.Scale = 0.5;
  WriteCloud(text, path("p.laz"), coarse);
  source = OpenRecords(path("p.laz"), {});
  EXPECT_EQ(source->Header().Format, 6);
  EXPECT_EQ(source->Header().Scale[2], 0.5);
  records = AllRecords(*source);
  ASSERT_EQ(records.size(), 2u * 30);
  // Intensities are the file's own numbers, nearest whole and within LAS's 16 bits.
  std::uint16_t intensity;
  std::memcpy(&intensity, records.data() + 30 + 12, 2);
  EXPECT_EQ(intensity, 9);
  expectRoundTrip(path("p.laz"), path("p.copc.laz"));
  const std::string floats = writeFile("i.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                                "property float y\nproperty float z\nproperty float intensity\n"
                                                "end_header\n1 2 3 6.6\n2 3 4 -5\n3 4 5 70000\n");
  WriteCloud(floats, path("i.las"), {});
  records = AllRecords(*OpenRecords(path("i.las"), {}));
  ASSERT_EQ(records.size(), 3u * 30);
  for (const auto& [record, expected] : {std::pair{0, 7}, std::pair{1, 0}, std::pair{2, 65535}}) {
    std::memcpy(&intensity, records.data() + record * 30 + 12, 2);
    EXPECT_EQ(intensity, expected) << "record " << record;
  }

  const std::string far = writeFile("far.txt", "0 0 0\n1e10 0 0\n");
  try {
    WriteCloud(far, path("far.las"), {});
    FAIL() << "no error";
  } catch (const EStelvaneError& error) {
    EXPECT_STREQ(error.what(), "far.txt: the points span too far for the scale 0.001: give a larger one");
  }
}

// A failed conversion leaves the output as it was, and nothing else in its folder.
TEST_F(WriteCloudTest, FailuresLeaveNoPartialOutput) {
  const std::string in = path("in.las");
  WriteRandomLas(in, 1, 0, 50000);
  const std::string out = writeFile("out.laz", "old");
  const std::string cut = writeFile("cut.las", FileBytes(in).substr(0, 500000));
  struct TCase {
    const char* What;
    std::function<void()> Run;
    std::string Message;
  };
  TWriteOptions cancelling;
  cancelling.Progress = [](std::uint64_t Done, std::uint64_t) { return Done == 0; };
  const TCase cases[] = {
      {"a truncated input", [&] { WriteCloud(cut, out, {}); },
       "cut.las: point 17847 of 50000: the file ends early"},
      {"a cancel", [&] { WriteCloud(in, out, cancelling); }, "Cancelled"},
      {"the input itself", [&] { WriteCloud(in, in, {}); },
       "cannot write '" + in + "': it is the file being read"},
      {"a link to the input",
       [&] {
         std::filesystem::create_hard_link(in, path("link.las"));
         WriteCloud(in, path("link.las"), {});
       },
       "cannot write '" + path("link.las") + "': it is the file being read"},
      {"an unknown ending", [&] { WriteCloud(in, path("out.xyz"), {}); },
       "cannot write '" + path("out.xyz") + "': the name must end in .las, .laz or .copc.laz"},
      // A cloud opened from a web server is not a file here: no "File not found." for it.
      {"a web address", [&] { WriteCloud("http://127.0.0.1:9/tile.copc.laz", out, {}); },
       "http://127.0.0.1:9/tile.copc.laz: a file on a web server cannot be saved, only one on disk"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::string> before = folder();
    std::erase(before, std::string("link.las"));
    try {
      c.Run();
      ADD_FAILURE() << "no error";
    } catch (const EStelvaneError& error) {
      EXPECT_EQ(error.what(), c.Message);
    }
    EXPECT_EQ(FileBytes(out), "old");
    std::vector<std::string> after = folder();
    std::erase(after, std::string("link.las"));
    EXPECT_EQ(after, before);
  }
}

// A disk that fills (here: a file size limit) gives the system's reason and no output.
TEST_F(WriteCloudTest, AFullDiskLeavesNoOutput) {
  const std::string in = path("in.las");
  WriteRandomLas(in, 0, 0, 100000);
  const std::vector<std::string> before = folder();
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 100000;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string message;
  try {
    WriteCloud(in, path("out.las"), {});
  } catch (const EStelvaneError& error) {
    message = error.what();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(message, "cannot write '" + path("out.las") + "': File too large");
  EXPECT_EQ(folder(), before);
}

} // namespace
} // namespace stelvane
