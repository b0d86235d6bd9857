#include "formats/PlyReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OpenTestSupport.h"

namespace stelvane {
namespace {

class PlyReaderTest : public TOpenFixture {};

using TVertex = std::array<double, 3>;
const std::vector<TVertex> threeVertices = {{0, 0, 0}, {10, 20, 30}, {5, 5, 5}};
const PointSet threePoints = TrueShape({{1, 0, 0, 0}, {0, 10, 20, 30}, {0, 5, 5, 5}});

template <typename T> void appendAs(std::string& Out, double Value, bool Big) {
  const T value = static_cast<T>(Value);
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof value);
  if (Big)
    std::reverse(bytes, bytes + sizeof bytes);
  Out.append(bytes, sizeof bytes);
}

// Appends Value as a binary value of the PLY type Type.
void appendValue(std::string& Out, const std::string& Type, double Value, bool Big) {
  if (Type == "char" || Type == "int8")
    appendAs<std::int8_t>(Out, Value, Big);
  else if (Type == "uchar" || Type == "uint8")
    appendAs<std::uint8_t>(Out, Value, Big);
  else if (Type == "short" || Type == "int16")
    appendAs<std::int16_t>(Out, Value, Big);
  else if (Type == "ushort" || Type == "uint16")
    appendAs<std::uint16_t>(Out, Value, Big);
  else if (Type == "int" || Type == "int32")
    appendAs<std::int32_t>(Out, Value, Big);
  else if (Type == "uint" || Type == "uint32")
    appendAs<std::uint32_t>(Out, Value, Big);
  else if (Type == "float" || Type == "float32")
    appendAs<float>(Out, Value, Big);
  else
    appendAs<double>(Out, Value, Big);
}

// A PLY file of the given vertices, with a colour property between the coordinates and a face
// element before or after the vertices; optionally a list property inside the vertex too.
struct TPlyLayout {
  std::string Format = "binary_little_endian";
  std::string Types[3] = {"float", "float", "float"};
  bool FacesFirst = false;
  bool ListInVertex = false;
};

std::string makePly(const TPlyLayout& L, const std::vector<TVertex>& Vertices) {
  const bool ascii = L.Format == "ascii";
  const bool big = L.Format == "binary_big_endian";
  const std::string faceHeader = "element face 2\nproperty list uchar int vertex_indices\n";
  std::string text = "ply\nformat " + L.Format + " 1.0\ncomment written by a test\n";
  if (L.FacesFirst)
    text += faceHeader;
  text += "element vertex " + std::to_string(Vertices.size()) + "\nproperty " + L.Types[0] +
          " x\nproperty uchar red\nproperty " + L.Types[1] + " y\n";
  if (L.ListInVertex)
    text += "property list ushort double extra\n";
  text += "property " + L.Types[2] + " z\n";
  if (!L.FacesFirst)
    text += faceHeader;
  text += "end_header\n";
  const auto value = [&](const std::string& Type, double V) {
    if (ascii)
      text += std::to_string(V) + " ";
    else
      appendValue(text, Type, V, big);
  };
  const auto faces = [&] {
    for (int face = 0; face < 2; ++face) {
      value("uchar", 3);
      for (int corner = 0; corner < 3; ++corner)
        value("int", corner);
      if (ascii)
        text += "\n";
    }
  };
  if (L.FacesFirst)
    faces();
  for (const TVertex& v : Vertices) {
    value(L.Types[0], v[0]);
    value("uchar", 200);
    value(L.Types[1], v[1]);
    if (L.ListInVertex) {
      value("ushort", 2);
      value("double", 1.5);
      value("double", -2.5);
    }
    value(L.Types[2], v[2]);
    if (ascii)
      text += "\n";
  }
  if (!L.FacesFirst)
    faces();
  return text;
}

TEST_F(PlyReaderTest, FormatsTypesAndLayoutsTable) {
  const char* formats[] = {"ascii", "binary_little_endian", "binary_big_endian"};
  const char* types[] = {"char", "int8",  "uchar", "uint8",  "short", "int16",   "ushort", "uint16",
                         "int",  "int32", "uint",  "uint32", "float", "float32", "double", "float64"};
  int n = 0;
  for (const char* format : formats) {
    for (const char* type : types) {
      ++n;
      TPlyLayout layout;
      layout.Format = format;
      layout.Types[0] = layout.Types[1] = layout.Types[2] = type;
      layout.FacesFirst = n % 2 == 0;
      layout.ListInVertex = n % 3 == 0;
      SCOPED_TRACE(std::string(format) + " " + type + (layout.FacesFirst ? " faces first" : "") +
                   (layout.ListInVertex ? " list in vertex" : ""));
      const TOutcome outcome = openText("points.ply", makePly(layout, threeVertices));
      EXPECT_EQ(outcome.Message, "");
      expectPoints(outcome.Points, threePoints);
    }
  }
}

TEST_F(PlyReaderTest, MixedTypesAndByteOrders) {
  for (const char* format : {"binary_little_endian", "binary_big_endian"}) {
    SCOPED_TRACE(format);
    TPlyLayout layout;
    layout.Format = format;
    layout.Types[0] = "double";
    layout.Types[1] = "int16";
    layout.Types[2] = "float32";
    const std::vector<TVertex> vertices = {{-1000, -300, 0.25}, {1000, 300, -0.25}};
    const TOutcome outcome = openText("mixed.ply", makePly(layout, vertices));
    EXPECT_EQ(outcome.Message, "");
    expectPoints(outcome.Points, {{1, -320, 96, -0.08}, {0, 320, -96, 0.08}});
  }
}

TEST_F(PlyReaderTest, CrLfHeaderAndContentWinsOverTheExtension) {
  std::string text = makePly({}, threeVertices);
  const std::size_t binaryStart = text.find("end_header\n") + 11;
  std::string header = text.substr(0, binaryStart);
  std::string crlf;
  for (char c : header)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const TOutcome outcome = openText("points.txt", crlf + text.substr(binaryStart));
  EXPECT_EQ(outcome.Message, "");
  expectPoints(outcome.Points, threePoints);
}

TEST_F(PlyReaderTest, NaNLiftsThePenAndInfinityIsAnError) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<TVertex> withNaN = {{0, 0, 0}, {10, 20, 30}, {nan, 0, 0}, {5, 5, 5}};
  expectPoints(openText("nan.ply", makePly({}, withNaN)).Points, fourLinePoints);
  TPlyLayout ascii;
  ascii.Format = "ascii";
  std::string text = makePly(ascii, threeVertices);
  text.replace(text.find("\n10.000000 ") + 1, 10, "NaN ");
  expectPoints(openText("nan.ply", text).Points, {{1, -320, 320, 320}, {1, 320, -320, -320}});
  const std::vector<TVertex> withInfinity = {{0, 0, 0}, {1, std::numeric_limits<double>::infinity(), 0}};
  EXPECT_EQ(openText("inf.ply", makePly({}, withInfinity)).Message,
            "inf.ply: vertex 2 of 2: a coordinate is infinite");
}

TEST_F(PlyReaderTest, TruncatedAndLyingHeaders) {
  const std::string start = "ply\nformat binary_little_endian 1.0\n";
  const std::string xyz = "property float x\nproperty float y\nproperty float z\n";
  std::string twelveBytes(12, '\0');
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  } const cases[] = {
      {"count larger than the file",
       start + "element vertex 5000\n" + xyz + "end_header\n" + twelveBytes + twelveBytes,
       "points.ply: vertex 3 of 5000: the file ends early"},
      {"record cut in two", start + "element vertex 2\n" + xyz + "end_header\n" + twelveBytes + "abc",
       "points.ply: vertex 2 of 2: the file ends early"},
      {"absurd count", start + "element vertex 18446744073709551615\n" + xyz + "end_header\n" + twelveBytes,
       "points.ply: vertex 2 of 18446744073709551615: the file ends early"},
      {"count beyond 64 bits", start + "element vertex 18446744073709551616\n" + xyz + "end_header\n",
       "points.ply: header line 3: element 'vertex': '18446744073709551616' is not a valid count"},
      {"negative count", start + "element vertex -5\n" + xyz + "end_header\n",
       "points.ply: header line 3: element 'vertex': '-5' is not a valid count"},
      {"list property line ends early", start + "element face 1\nproperty list uchar\nend_header\n",
       "points.ply: header line 4: the list property line needs a count type, an item type and a name"},
      {"list data end early",
       start + "element face 1\nproperty list uchar int i\nelement vertex 1\n" + xyz + "end_header\n\x05" +
           std::string(8, '\0'),
       "points.ply: face 1 of 1: the file ends early"},
      {"no end_header", start + "element vertex 1\n" + xyz,
       "points.ply: the header ends early (no end_header)"},
      {"unknown keyword after an element", start + "element vertex 1\nelephant vertex 1\n",
       "points.ply: header line 4: unknown keyword 'elephant'"},
      {"unknown type", start + "element vertex 1\nproperty float128 x\n",
       "points.ply: header line 4: unknown property type 'float128'"},
      {"float list count", start + "element face 1\nproperty list float int i\n",
       "points.ply: header line 4: a list count of type 'float'"},
      {"property before element", start + "property float x\n",
       "points.ply: header line 3: a property before any element"},
      {"unknown format", "ply\nformat binary_middle_endian 1.0\n",
       "points.ply: header line 2: unknown format 'binary_middle_endian'"},
      {"other version", "ply\nformat ascii 2.0\n",
       "points.ply: header line 2: unsupported PLY version '2.0'"},
      {"no format", "ply\nelement vertex 0\nend_header\n", "points.ply: the header has no format line"},
      {"no vertex element", start + "element face 0\nend_header\n",
       "points.ply: the file has no vertex element"},
      {"no z", start + "element vertex 1\nproperty float x\nproperty float y\nend_header\n",
       "points.ply: the vertex element has no 'z' property"},
      {"list coordinate",
       start +
           "element vertex 1\nproperty float x\nproperty float y\nproperty list uchar float z\nend_header\n",
       "points.ply: the vertex property 'z' is a list"},
      {"not a PLY file", "plywood\n", "points.ply: not a PLY file (it does not start with 'ply')"},
      {"no vertices", start + "element vertex 0\n" + xyz + "end_header\n",
       "points.ply: the file holds no points"},
      {"ascii value not a number",
       "ply\nformat ascii 1.0\nelement vertex 2\n" + xyz + "end_header\n1 2 3\n4 abc 6\n",
       "points.ply: vertex 2 of 2: 'abc' is not a number"},
      {"ascii ends early", "ply\nformat ascii 1.0\nelement vertex 2\n" + xyz + "end_header\n1 2 3\n4 5\n",
       "points.ply: vertex 2 of 2: the file ends early"},
      {"ascii negative list length",
       "ply\nformat ascii 1.0\nelement face 1\nproperty list uchar int i\nelement vertex 1\n" + xyz +
           "end_header\n-1\n1 2 3\n",
       "points.ply: face 1 of 1: invalid list length -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(openText("points.ply", c.bytes).Message, c.message);
  }
}

// A vertex-only PLY file of the given properties ("type name", or "list ushort double name")
// and their values a row per vertex; a list takes its length and items from the row.
std::string plyOf(const std::string& Format, const std::vector<std::string>& Properties,
                  const std::vector<std::vector<double>>& Rows) {
  std::string text = "ply\nformat " + Format + " 1.0\nelement vertex " + std::to_string(Rows.size()) + "\n";
  for (const std::string& property : Properties)
    text += "property " + property + "\n";
  text += "end_header\n";
  const auto put = [&](const std::string& Type, double Value) {
    if (Format == "ascii")
      text += std::to_string(Value) + " ";
    else
      appendValue(text, Type, Value, Format == "binary_big_endian");
  };
  for (const std::vector<double>& row : Rows) {
    std::size_t v = 0;
    for (const std::string& property : Properties) {
      std::string type = property.substr(0, property.find(' '));
      std::size_t items = 1;
      if (type == "list") {
        items = static_cast<std::size_t>(row[v]);
        put("ushort", row[v++]);
        type = "double";
      }
      for (std::size_t i = 0; i < items; ++i)
        put(type, row[v++]);
    }
    if (Format == "ascii")
      text += "\n";
  }
  return text;
}

struct TLook {
  int Has, Red, Green, Blue, Intensity, Class = 0;
};

void expectLooks(const PointSet& Points, const std::vector<TLook>& Expected) {
  ASSERT_EQ(Points.size(), Expected.size());
  for (std::size_t i = 0; i < Points.size(); ++i) {
    SCOPED_TRACE("point " + std::to_string(i));
    const ScenePoint& p = Points[i];
    EXPECT_EQ(p.Has, Expected[i].Has);
    EXPECT_EQ(p.Red, Expected[i].Red);
    EXPECT_EQ(p.Green, Expected[i].Green);
    EXPECT_EQ(p.Blue, Expected[i].Blue);
    EXPECT_EQ(p.Intensity, Expected[i].Intensity);
    EXPECT_EQ(p.Class, Expected[i].Class);
  }
}

TEST_F(PlyReaderTest, ColourAndIntensityLayoutsTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::string> xyz = {"float x", "float y", "float z"};
  const auto with = [&](std::vector<std::string> More) {
    More.insert(More.begin(), xyz.begin(), xyz.end());
    return More;
  };
  const int c = paColour, i = paIntensity, k = paClass;
  struct Case {
    const char* name;
    std::string format;
    std::vector<std::string> properties;
    std::vector<std::vector<double>> rows;
    std::vector<TLook> expected;
  } const cases[] = {
      {"photogrammetry: double xyz, float normals, uchar colours",
       "binary_little_endian",
       {"double x", "double y", "double z", "float nx", "float ny", "float nz", "uchar red", "uchar green",
        "uchar blue"},
       {{0, 0, 0, 0.1, 0.2, 0.97, 255, 128, 0}, {1, 1, 1, -1, 0, 0, 3, 2, 1}},
       {{c, 255, 128, 0, 0}, {c, 3, 2, 1, 0}}},
      {"colours before the coordinates, alpha beside",
       "binary_little_endian",
       {"uchar red", "uchar green", "uchar blue", "uchar alpha", "float x", "float y", "float z"},
       {{9, 8, 7, 255, 0, 0, 0}, {1, 2, 3, 0, 1, 1, 1}},
       {{c, 9, 8, 7, 0}, {c, 1, 2, 3, 0}}},
      {"diffuse colours and a float scalar intensity",
       "binary_big_endian",
       with({"uchar diffuse_red", "uchar diffuse_green", "uchar diffuse_blue", "float scalar_intensity"}),
       {{0, 0, 0, 10, 20, 30, 0.5}, {1, 1, 1, 40, 50, 60, -2}, {2, 2, 2, 1, 1, 1, nan}},
       {{c | i, 10, 20, 30, 0xBF00}, {c | i, 40, 50, 60, 0x3FFF}, {c, 1, 1, 1, 0}}},
      {"ushort colours are scaled to 8 bits",
       "binary_little_endian",
       with({"ushort red", "ushort green", "ushort blue"}),
       {{0, 0, 0, 65535, 32896, 255}, {1, 1, 1, 0, 257, 25700}},
       {{c, 255, 128, 1, 0}, {c, 0, 1, 100, 0}}},
      {"float r g b from 0 to 1, outside it clamped",
       "binary_little_endian",
       with({"float r", "double g", "float b"}),
       {{0, 0, 0, 1, 0.5, 0}, {1, 1, 1, -0.5, 1.5, nan}},
       {{c, 255, 128, 0, 0}, {c, 0, 255, 0, 0}}},
      {"other whole types are clamped to 0..255",
       "binary_little_endian",
       with({"int red", "short green", "char blue"}),
       {{0, 0, 0, 300, -5, 100}, {1, 1, 1, 255, 0, -128}},
       {{c, 255, 0, 100, 0}, {c, 255, 0, 0, 0}}},
      {"two channels are no colour",
       "binary_little_endian",
       with({"uchar red", "uchar green", "uchar b"}),
       {{0, 0, 0, 1, 2, 3}, {1, 1, 1, 4, 5, 6}},
       {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
      {"whole intensities are clamped to 16 bits",
       "binary_little_endian",
       with({"int intensity"}),
       {{0, 0, 0, 70000}, {1, 1, 1, -3}, {2, 2, 2, 1234}},
       {{i, 0, 0, 0, 65535}, {i, 0, 0, 0, 0}, {i, 0, 0, 0, 1234}}},
      {"ascii colours and intensity",
       "ascii",
       with({"uchar red", "uchar green", "uchar blue", "ushort intensity"}),
       {{0, 0, 0, 1, 2, 3, 65535}, {1, 1, 1, 4, 5, 6, 0}},
       {{c | i, 1, 2, 3, 65535}, {c | i, 4, 5, 6, 0}}},
      {"a list in the vertex",
       "binary_little_endian",
       with({"uchar red", "list ushort double extra", "uchar green", "uchar blue", "uint intensity"}),
       {{0, 0, 0, 1, 2, 0.5, 0.5, 2, 3, 4000000000.0}, {1, 1, 1, 4, 0, 5, 6, 7}},
       {{c | i, 1, 2, 3, 65535}, {c | i, 4, 5, 6, 7}}},
      {"names in any case, a class as a whole byte",
       "binary_little_endian",
       with({"uchar Red", "uchar Green", "uchar Blue", "float scalar_Intensity",
             "float scalar_Classification"}),
       {{0, 0, 0, 1, 2, 3, 7, 2},
        {1, 1, 1, 4, 5, 6, 7, 6.6},
        {2, 2, 2, 7, 8, 9, 7, 300},
        {3, 3, 3, 0, 0, 0, 7, nan}},
       {{c | i | k, 1, 2, 3, 0xC0E0, 2},
        {c | i | k, 4, 5, 6, 0xC0E0, 7},
        {c | i | k, 7, 8, 9, 0xC0E0, 255},
        {c | i, 0, 0, 0, 0xC0E0, 0}}},
      {"a class alone, from ascii",
       "ascii",
       with({"uchar classification"}),
       {{0, 0, 0, 9}, {1, 1, 1, 2}},
       {{k, 0, 0, 0, 0, 9}, {k, 0, 0, 0, 0, 2}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const TOutcome outcome = openText("colours.ply", plyOf(test.format, test.properties, test.rows));
    ASSERT_EQ(outcome.Message, "");
    expectLooks(outcome.Points, test.expected);
  }
}

// Old exporters wrote lines such as "Created by ..." without "comment": before the first element
// such a line is read as a comment and reported; after it the header stays strict.
TEST_F(PlyReaderTest, AHeaderLineThatIsNoKeywordBeforeTheFirstElementIsReadAsAComment) {
  const std::string vertices = "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                               "end_header\n0 0 0\n10 20 30\n5 5 5\n";
  const std::string path =
      writeFile("old.ply", "ply\nCreated by OldScan 2.1\nformat ascii 1.0\n\ncomment fine\n" + vertices);
  std::vector<std::string> warnings;
  const PointSet points = OpenPointCloud(path, bitmapHeight, {},
                                         [&](const std::string& Message) { warnings.push_back(Message); });
  expectPoints(points, threePoints);
  EXPECT_EQ(warnings,
            std::vector<std::string>({
                "old.ply: header line 2: 'Created by OldScan 2.1' is not a keyword; read as a comment",
                "old.ply: header line 4: '' is not a keyword; read as a comment",
            }));
  // Nobody listening: the file opens all the same.
  expectPoints(open(path).Points, threePoints);
  EXPECT_EQ(openText("late.ply", "ply\nformat ascii 1.0\nelement vertex 3\nCreated by OldScan\n").Message,
            "late.ply: header line 4: unknown keyword 'Created'");
}

TEST_F(PlyReaderTest, MoreThanMemoryCanHoldIsReadAsASampleWithoutHoldingRoomForAll) {
  // A sparse file really holds the 100 billion vertices its header claims; the read is cancelled
  // once the vertices are being read, since reading all of them takes long.
  const std::string path =
      writeFile("huge.ply", "ply\nformat binary_little_endian 1.0\nelement vertex 100000000000\n"
                            "property float x\nproperty float y\nproperty float z\nend_header\n");
  std::filesystem::resize_file(path, 1200000000100);
  int calls = 0;
  EXPECT_EQ(open(path, [&](std::uint64_t, std::uint64_t) { return ++calls < 3; }).Message, "Cancelled");
  EXPECT_EQ(calls, 3);
}

TEST_F(PlyReaderTest, GzipOfBinaryPly) {
  const TOutcome outcome = open(writeGzip("points.ply.gz", makePly({}, threeVertices)));
  EXPECT_EQ(outcome.Message, "");
  expectPoints(outcome.Points, threePoints);
}

} // namespace
} // namespace stelvane
