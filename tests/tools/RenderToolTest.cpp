#include "../formats/LasTestFile.h"
#include "LazTestData.h"
#include "ReferenceRenderer.h"
#include "formats/OpenPointCloud.h"
#include "scene/Animation.h"
#include "scene/DrawnPickView.h"
#include "scene/CloudCamera.h"
#include "scene/Generators.h"
#include "scene/StereoRenderer.h"

#include <cstdio>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct RunResult {
  int Status;
  std::string Out;
  std::string Err;
};

std::string readFile(const std::filesystem::path& Path) {
  std::ifstream file(Path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> lines(const std::string& Text) {
  std::vector<std::string> result;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);)
    result.push_back(line);
  return result;
}

class RenderToolTest : public ::testing::Test {
protected:
  // Runs the program with Arguments after the shell text Before (limits, a pipe into it).
  RunResult run(const std::string& Arguments, const std::string& Before = "") {
    const std::string command = Before + "'" + STELVANE_RENDER + "' " + Arguments + " >'" +
                                (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir / "out"), readFile(dir / "err")};
  }

  void SetUp() override {
    dir = std::filesystem::path(::testing::TempDir()) /
          ("stelvane-render-" + std::to_string(::getpid()) + "-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The PNG holds exactly Expected's pixels, and enough of them are ink to mean something.
  static void expectPicture(const std::string& Png, const stelvane::TBitmap& Expected) {
    const QImage image(QString::fromStdString(Png));
    ASSERT_EQ(image.width(), Expected.Width());
    ASSERT_EQ(image.height(), Expected.Height());
    int mismatches = 0, colours = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const stelvane::TColor expected = Expected.Pixel(x, y);
        mismatches += (image.pixel(x, y) & 0xFFFFFFu) != expected;
        colours += expected == stelvane::clRed || expected == stelvane::clCyan;
      }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(colours, 100);
  }

  std::filesystem::path dir;
};

TEST_F(RenderToolTest, RandomDataStartsFromTheProgramStartState) {
  for (int run_ = 0; run_ < 2; ++run_) {
    const RunResult r = run("--random-data --dump-points -");
    EXPECT_EQ(r.Status, 0);
    const auto out = lines(r.Out);
    ASSERT_EQ(out.size(), 100u);
    EXPECT_EQ(out[0], "data,0,0,-250,-235,181");
    EXPECT_EQ(out[1], "data,1,0,-149,-114,86");
    EXPECT_EQ(out[2], "data,2,0,-91,-169,-64");
  }
}

TEST_F(RenderToolTest, ActionsRunInOrderAndShareTheRandomSource) {
  const RunResult r = run("--sphere-points 1 --unit-sphere --sphere-points 0 --sphere-points 2 --rotate 72 "
                          "--dump-points -");
  EXPECT_EQ(r.Status, 0);
  const auto out = lines(r.Out);
  ASSERT_EQ(out.size(), 555u); // the first random point is gone with the new sphere
  EXPECT_EQ(out[0].substr(0, 11), "sphere,0,1,");
  EXPECT_EQ(out[553].substr(0, 13), "sphere,553,0,");

  const RunResult first = run("--sphere-points 1 --dump-points -");
  EXPECT_EQ(first.Out.substr(0, 31), "sphere,0,0,-180.04465661294682,");
}

TEST_F(RenderToolTest, DumpGoesToAFileWithSeventeenDigits) {
  const RunResult r = run("--unit-sphere --dump-points '" + (dir / "points.csv").string() + "'");
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "");
  const auto out = lines(readFile(dir / "points.csv"));
  ASSERT_EQ(out.size(), 553u);
  EXPECT_EQ(out[0], "sphere,0,1,0,0,360");
  EXPECT_EQ(out[1], "sphere,1,0,0,37.630246776355243,358.02788233257837");
}

TEST_F(RenderToolTest, OutputIsA24BitPngOfTheDraw) {
  const std::string png = (dir / "scene.png").string();
  const RunResult r =
      run("--output '" + png + "' --unit-sphere --random-data --tilt 30 --invert --connect-dots");
  EXPECT_EQ(r.Status, 0) << r.Err;
  const std::string file = readFile(png);
  ASSERT_GT(file.size(), 33u);
  EXPECT_EQ(file.substr(1, 3), "PNG");
  EXPECT_EQ(file.substr(12, 4), "IHDR");
  EXPECT_EQ(file.substr(16, 8), std::string("\0\0\x04\xB0\0\0\x03\x20", 8)); // 1200 x 800
  EXPECT_EQ(file.substr(24, 2), std::string("\x08\x02", 2));                 // 8 bits, RGB
}

TEST_F(RenderToolTest, PictureHoldsTheRenderersPixels) {
  const std::string png = (dir / "scene.png").string();
  ASSERT_EQ(
      run("--unit-sphere --random-data --rotate 3 --tilt -20 --eye-spacing 300 --sphere-dots --output '" +
          png + "'")
          .Status,
      0);
  stelvane::RandomSource random;
  stelvane::Scene scene;
  stelvane::CreateUnitSphere(scene.SpherePoints, 800);
  stelvane::AddRandomData(scene.DataPoints, random);
  for (int i = 0; i < 3; ++i)
    stelvane::TurnScene(scene);
  stelvane::RenderSettings settings;
  settings.Tilt = -20;
  settings.EyeSpacing = 300;
  settings.SphereDots = true;
  stelvane::StereoRenderer renderer;
  renderer.Draw(scene, settings);

  expectPicture(png, renderer.RedBitmap());
}

// Each step turns and then draws, and the pens carry from draw to draw: random sphere points lift
// the pen nowhere, so the first line of each picture starts where the draw before ended.
TEST_F(RenderToolTest, AnimateDrawsAfterEveryTurnAndWritesTheLastPicture) {
  stelvane::RandomSource random;
  stelvane::Scene scene;
  stelvane::AddSpherePoints(scene.SpherePoints, 40, random);
  stelvane::ReferenceRenderer reference;
  for (int i = 0; i < 4; ++i) {
    stelvane::TurnScene(scene);
    reference.Draw(scene, stelvane::RenderSettings{});
  }
  for (const char* threads : {"1", "3"}) {
    const std::string png = (dir / (std::string("animated-") + threads + ".png")).string();
    const RunResult r = run(std::string("--sphere-points 40 --animate 4 --threads ") + threads +
                            " --output '" + png + "' --dump-points -");
    ASSERT_EQ(r.Status, 0) << r.Err;
    expectPicture(png, reference.RedBitmap());
    EXPECT_EQ(lines(r.Out).size(), 40u);
  }
  // Without an animated draw last, --output draws once more.
  const std::string png = (dir / "rotated.png").string();
  ASSERT_EQ(run("--sphere-points 40 --animate 4 --rotate 1 --output '" + png + "'").Status, 0);
  stelvane::TurnScene(scene);
  reference.Draw(scene, stelvane::RenderSettings{});
  expectPicture(png, reference.RedBitmap());
}

TEST_F(RenderToolTest, BadOptionsGiveUsageAndStatusTwo) {
  for (const char* arguments :
       {"", "--frobnicate", "--tilt 91", "--tilt x", "--rotate -1", "--sphere-points 1.5", "--eye-spacing",
        "--screen-distance 4e", "--output", "--random-data extra", "--animate -1", "--threads 0",
        "--threads many", "--max-points 0", "--max-points -3", "--max-points 1e3"}) {
    const RunResult r = run(arguments);
    EXPECT_EQ(r.Status, 2) << arguments;
    EXPECT_NE(r.Err.find("usage: stelvane-render"), std::string::npos) << arguments;
    EXPECT_EQ(r.Out, "") << arguments;
  }
}

TEST_F(RenderToolTest, HelpAndVersion) {
  EXPECT_NE(run("--help").Out.find("--dump-points FILE"), std::string::npos);
  EXPECT_EQ(run("--version").Out.substr(0, 16), "stelvane-render ");
}

TEST_F(RenderToolTest, ImportReadsScalesAndKeepsTheSphere) {
  std::ofstream(dir / "four.csv") << "0,0,0\n10,20,30\nNaN,0,0\n5,5,5\n";
  const RunResult r = run("--unit-sphere --import '" + (dir / "four.csv").string() + "' --dump-points -");
  EXPECT_EQ(r.Status, 0) << r.Err;
  const auto out = lines(r.Out);
  ASSERT_EQ(out.size(), 3u + 553u);
  EXPECT_EQ(out[0], "data,0,1,-160,-320,160");
  EXPECT_EQ(out[1], "data,1,0,160,320,-160");
  EXPECT_EQ(out[2].substr(0, 32), "data,2,1,0,-160,106.666666666666"); // 320 / 3
  EXPECT_EQ(out[3], "sphere,0,1,0,0,360");
}

TEST_F(RenderToolTest, FailedImportsReportAndTheRestStillRuns) {
  const RunResult missing =
      run("--import '" + (dir / "missing.csv").string() + "' --random-data --dump-points -");
  EXPECT_EQ(missing.Status, 1);
  EXPECT_EQ(missing.Err, "stelvane-render: File not found.\n");
  EXPECT_EQ(lines(missing.Out).size(), 100u);

  std::ofstream(dir / "header.csv") << "1,2,3\nx,y,z\n4,5,6\n";
  const RunResult header = run("--import '" + (dir / "header.csv").string() + "' --dump-points -");
  EXPECT_EQ(header.Status, 1);
  EXPECT_EQ(header.Err, "stelvane-render: 'x' is not a valid floating point value.\n");
  EXPECT_EQ(header.Out, "data,0,1,1,2,-3\n"); // the point before the bad line stays, unscaled
}

TEST_F(RenderToolTest, MessagesCarryNoControlBytesToTheTerminal) {
  // Every control byte a field can hold: a line feed ends the line, a carriage return is
  // dropped and the byte 26 ends the file, so those three come through the file name instead.
  std::string field, shown;
  for (int byte = 0; byte < 32; ++byte)
    if (byte != '\n' && byte != '\r' && byte != 26) {
      field += char(byte);
      shown += "\\x" + std::string(byte < 16 ? "0" : "1") + "0123456789ABCDEF"[byte % 16];
    }
  field += '\x7f';
  shown += "\\x7F";
  std::ofstream(dir / "control.csv", std::ios::binary) << "1,2,3\n" << field << "\xB0,1,2\n";
  const RunResult r = run("--import '" + (dir / "control.csv").string() + "' --dump-points -");
  EXPECT_EQ(r.Status, 1);
  // The field's Windows-1252 degree mark reaches the terminal in UTF-8.
  EXPECT_EQ(r.Err, "stelvane-render: '" + shown + "\xC2\xB0' is not a valid floating point value.\n");

  const RunResult missing =
      run("--random-data --output \"$(printf '" + (dir / "no/a\\nb\\rc\\032.png").string() + "')\"");
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Err.find("'" + (dir / "no/a\\x0Ab\\x0Dc\\x1A.png").string() + "'"), std::string::npos)
      << missing.Err;
  const std::string firstLine = missing.Err.substr(0, missing.Err.find('\n'));
  EXPECT_EQ(firstLine.size() + 1, missing.Err.size()) << "one line";
  for (const char c : firstLine)
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 && c != 127) << int(c);
}

// An input without end fills the point array until the memory runs out: the import stops
// there, in time, with the system's message.
TEST_F(RenderToolTest, EndlessPointsEndWithOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
  const RunResult r = run("--import /dev/stdin --dump-points /dev/null", "ulimit -v 250000; yes 1,2,3 | ");
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "stelvane-render: Out of memory.\n");
#endif
}

TEST_F(RenderToolTest, OpenReadsAnyPointCloudInOrderWithTheOtherActions) {
  std::ofstream(dir / "four.xyz") << "x y z\n0 0 0\n10 20 30\nNaN 0 0\n5 5 5\n";
  const RunResult r = run("--random-data --open '" + (dir / "four.xyz").string() + "' --dump-points -");
  EXPECT_EQ(r.Status, 0) << r.Err;
  const auto out = lines(r.Out);
  ASSERT_EQ(out.size(), 3u);
  // In their true shape: one factor 640 / 30 for all axes, north away from the viewer, up up.
  EXPECT_EQ(out[0], "data,0,1,-106.66666666666667,213.33333333333334,320");
  EXPECT_EQ(out[1], "data,1,0,106.66666666666667,-213.33333333333334,-320");
}

TEST_F(RenderToolTest, FailedOpensReportLeaveTheDataAndTheRestStillRuns) {
  std::ofstream(dir / "four.csv") << "0,0,0\n10,20,30\nNaN,0,0\n5,5,5\n";
  std::ofstream(dir / "data.txt") << "1 2 3\n4 5 6\nabc 1 2\n";
  const RunResult r =
      run("--open '" + (dir / "four.csv").string() + "' --open '" + (dir / "data.txt").string() +
          "' --open '" + (dir / "missing.ply").string() + "' --unit-sphere --dump-points -");
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "stelvane-render: data.txt: line 3: 'abc' is not a number.\n"
                   "stelvane-render: missing.ply: File not found.\n");
  const auto out = lines(r.Out);
  ASSERT_EQ(out.size(), 3u + 553u);
  EXPECT_EQ(out[0], "data,0,1,-106.66666666666667,213.33333333333334,320");
}

TEST_F(RenderToolTest, APlyHeaderLineThatIsNoKeywordIsAWarningAndTheFileOpens) {
  std::ofstream(dir / "old.ply") << "ply\nformat ascii 1.0\nCreated by OldScan\nelement vertex 1\n"
                                    "property float x\nproperty float y\nproperty float z\nend_header\n0 0 0\n";
  const RunResult r = run("--open '" + (dir / "old.ply").string() + "' --dump-points -");
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Err, "stelvane-render: warning: old.ply: header line 3: 'Created by OldScan' is not a keyword; "
                   "read as a comment\n");
  EXPECT_EQ(lines(r.Out), std::vector<std::string>({"data,0,1,0,0,0"}));
}

TEST_F(RenderToolTest, OpensLazAsItsLasTwinAndReportsDamagedOnes) {
  const std::string las = stelvane::LazTestFile("basefile.las");
  const std::string laz = stelvane::LazTestFile("laszip-generated.laz");
  const RunResult twin = run("--open '" + las + "' --dump-points -");
  const RunResult compressed = run("--open '" + laz + "' --dump-points -");
  EXPECT_EQ(compressed.Status, 0) << compressed.Err;
  EXPECT_EQ(lines(compressed.Out).size(), 1065u);
  EXPECT_EQ(compressed.Out, twin.Out);

  std::string cut = readFile(laz);
  cut.resize(cut.size() - 100);
  std::ofstream(dir / "cut.laz", std::ios::binary) << cut;
  const RunResult damaged = run("--open '" + (dir / "cut.laz").string() + "' --dump-points -");
  EXPECT_EQ(damaged.Status, 1);
  EXPECT_EQ(damaged.Err, "stelvane-render: cut.laz: chunk table: it lies outside the file.\n");
  EXPECT_EQ(damaged.Out, "");
}

// A pick on a LAZ file reads the point's whole record, as on its uncompressed twin: its returns
// and GPS time too, in the older point formats and in COPC's.
TEST_F(RenderToolTest, PicksOnLazGiveTheWholeRecord) {
  for (const auto& [laz, las] :
       {std::pair{"laszip-generated.laz", "basefile.las"}, std::pair{"1.2-with-color.copc.laz", ""}}) {
    SCOPED_TRACE(laz);
    const std::string file = stelvane::LazTestFile(laz);
    ASSERT_FALSE(file.empty());
    stelvane::Scene scene;
    scene.SetCloud(std::make_shared<const stelvane::CloudPoints>(stelvane::OpenCloud(file, 800)));
    const stelvane::DrawnPickView view(scene.Camera, stelvane::RenderSettings{}, 1200, 800);
    std::string picks;
    for (const std::size_t i : {std::size_t(0), scene.Cloud->Size() / 2, scene.Cloud->Size() - 1}) {
      const stelvane::ScenePoint p = scene.Cloud->At(i);
      stelvane::PickPlace at;
      ASSERT_TRUE(view.Place(p.X, p.Y, p.Z, at));
      picks += " --pick " + std::to_string(int(at.Column)) + "," + std::to_string(int(at.Row));
    }
    const RunResult r = run("--open '" + file + "'" + picks);
    ASSERT_EQ(r.Status, 0) << r.Err;
    ASSERT_EQ(lines(r.Out).size(), 3u);
    for (const std::string& line : lines(r.Out)) {
      EXPECT_NE(line.find(" return="), std::string::npos) << line;
      EXPECT_NE(line.find(" gps-time="), std::string::npos) << line;
    }
    if (*las) {
      EXPECT_EQ(r.Out, run("--open '" + stelvane::LazTestFile(las) + "'" + picks).Out);
    }
  }
}

// A COPC file read by its nodes for a point budget keeps them in another order than the file's:
// a pick tells the point drawn there, by its place among the points read, and reads no record
// of the file at that place (which would be another point's).
TEST_F(RenderToolTest, APickOfACopcFileReadByItsNodesTellsTheDrawnPoint) {
  const std::string file = stelvane::LazTestFile("lone-star.copc.laz");
  if (file.empty())
    GTEST_SKIP() << "lone-star.copc.laz is not in the test data";
  const std::string budget = "--open '" + file + "' --point-budget 50000";
  const RunResult r = run(budget + " --pick 700,400");
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::size_t index = 0;
  double x = 0, y = 0, z = 0;
  ASSERT_EQ(std::sscanf(r.Out.c_str(), "point %zu: x=%lf y=%lf z=%lf", &index, &x, &y, &z), 4) << r.Out;
  EXPECT_EQ(r.Out.find(" return="), std::string::npos) << r.Out;
  const RunResult dump = run(budget + " --dump-points - --file-coordinates");
  const std::string row = "data," + std::to_string(index) + ",";
  const std::size_t at = dump.Out.find("\n" + row);
  ASSERT_NE(at, std::string::npos);
  double dx = 0, dy = 0, dz = 0;
  int pen = 0;
  ASSERT_EQ(std::sscanf(dump.Out.c_str() + at + 1 + row.size(), "%d,%lf,%lf,%lf", &pen, &dx, &dy, &dz), 4);
  EXPECT_NEAR(x, dx, 1e-4);
  EXPECT_NEAR(y, dy, 1e-4);
  EXPECT_NEAR(z, dz, 1e-4);
  // A node cache too small for the nodes read changes nothing of what they show.
  EXPECT_EQ(run(budget + " --cache-mb 1 --dump-points - --file-coordinates").Out, dump.Out);
}

// A point budget for a file of any other kind draws what the viewer shows of that view while it
// moves: the sample of the points in view, the library's picture for that budget.
TEST_F(RenderToolTest, APointBudgetDrawsTheMovingViewsSampleOfAnyFile) {
  std::ofstream grid(dir / "grid.csv");
  for (int row = 0; row < 100; ++row)
    for (int column = 0; column < 400; ++column)
      grid << (row % 2 ? 399 - column : column) << ',' << row * 4 << ',' << (row * column) % 11 << '\n';
  grid.close();
  const std::string file = (dir / "grid.csv").string();
  const std::string png = (dir / "budget.png").string();
  const RunResult r = run("--open '" + file + "' --zoom 4 --point-budget 3000 --output '" + png + "'");
  ASSERT_EQ(r.Status, 0) << r.Err;

  stelvane::Scene scene;
  scene.SetCloud(std::make_shared<const stelvane::CloudPoints>(stelvane::OpenCloud(file, 800)));
  scene.Camera.Zoom = 4;
  stelvane::StereoRenderer renderer;
  renderer.Draw(scene, stelvane::RenderSettings{}, 3000);
  EXPECT_FALSE(renderer.Complete());
  EXPECT_LE(renderer.CloudPointsDrawn(), 3000u + 256u);
  expectPicture(png, renderer.Picture());
}

// A point limit, anywhere on the line, keeps an evenly spread sample of each opened file and says
// so in one line; the picture is the library's for the same limit.
TEST_F(RenderToolTest, MaxPointsOpensASampleAndSaysSo) {
  std::ofstream circle(dir / "circle.csv");
  for (int i = 0; i < 1000; ++i)
    circle << 100 * std::cos(i * 0.0063) << ',' << 100 * std::sin(i * 0.0063) << ',' << i % 7 << '\n';
  circle.close();
  const std::string file = (dir / "circle.csv").string();
  const std::string png = (dir / "sample.png").string();
  const RunResult r = run("--open '" + file + "' --connect-dots --output '" + png + "' --max-points 300");
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Err, "stelvane-render: circle.csv: showing 250 of 1,000 points (an evenly spread sample)\n");

  stelvane::CloudCount count;
  stelvane::Scene scene;
  scene.DataPoints = stelvane::OpenPointCloud(file, 800, stelvane::OpenLimits{300}, count);
  stelvane::RenderSettings settings;
  settings.ConnectDots = true;
  stelvane::StereoRenderer renderer;
  renderer.Draw(scene, settings);
  expectPicture(png, renderer.Picture());

  EXPECT_EQ(run("--open '" + file + "' --max-points 1000 --dump-points -").Err, "");
}

// Coloured files written in their own colours: a PLY, and a COPC file when the shared data are here.
TEST_F(RenderToolTest, ColouredFilesShowTheirColours) {
  std::string ply = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
                    "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n"
                    "0 0 0 200 10 10\n10 0 0 10 200 10\n0 10 0 10 10 200\n10 10 5 250 250 0\n";
  std::ofstream(dir / "four.ply", std::ios::binary) << ply;
  std::vector<std::string> files = {(dir / "four.ply").string()};
  if (const std::string copc = stelvane::LazTestFile("1.2-with-color.copc.laz"); !copc.empty())
    files.push_back(copc);
  for (const std::string& file : files) {
    stelvane::Scene scene;
    scene.DataPoints = stelvane::OpenPointCloud(file, 800);
    stelvane::RenderSettings settings;
    settings.Colour = stelvane::ColourMode::Rgb;
    settings.Stereo = stelvane::StereoFormat::SideBySide;
    stelvane::StereoRenderer renderer;
    renderer.Draw(scene, settings);
    const std::string png = (dir / "coloured.png").string();
    const RunResult r = run("--open '" + file + "' --colour rgb --stereo side-by-side --output '" + png + "'");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.size(), QSize(2400, 800));
    int mismatches = 0, coloured = 0;
    for (int y = 0; y < 800; ++y)
      for (int x = 0; x < 2400; ++x) {
        const stelvane::TColor c = image.pixel(x, y) & 0xFFFFFFu;
        mismatches += c != renderer.Picture().Pixel(x, y);
        coloured += c != stelvane::clWhite && c != stelvane::clBlack;
      }
    EXPECT_EQ(mismatches, 0) << file;
    EXPECT_GE(coloured, 40) << file; // four points' pluses in both eyes
  }
}

TEST_F(RenderToolTest, UnwritableOutputsFail) {
  const RunResult r = run("--random-data --output '" + (dir / "no/such/dir.png").string() +
                          "' --dump-points '" + (dir / "no/such/dir.csv").string() + "'");
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("Cannot write the picture to '" + (dir / "no/such/dir.png").string() +
                       "': No such file or directory\n"),
            std::string::npos)
      << r.Err;
  EXPECT_NE(r.Err.find("cannot write the points"), std::string::npos);
}

TEST_F(RenderToolTest, GlassesInkBothImagesInTheirPairsColours) {
  const struct {
    const char* Name;
    stelvane::TColor First, Second;
  } pairs[] = {{"red-cyan", 0xFF0000, 0x00FFFF},
               {"cyan-red", 0x00FFFF, 0xFF0000},
               {"green-magenta", 0x00FF00, 0xFF00FF},
               {"magenta-green", 0xFF00FF, 0x00FF00},
               {"red-blue", 0xFF0000, 0x0000FF},
               {"amber-blue", 0xFFBF00, 0x0000FF}};
  stelvane::Scene scene;
  stelvane::CreateUnitSphere(scene.SpherePoints, 800);
  stelvane::StereoRenderer redCyan;
  redCyan.Draw(scene, stelvane::RenderSettings{});
  for (const auto& pair : pairs) {
    const std::string png = (dir / (std::string(pair.Name) + ".png")).string();
    const RunResult r = run("--unit-sphere --glasses " + std::string(pair.Name) + " --output '" + png + "'");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.size(), QSize(1200, 800));
    int mismatches = 0;
    for (int y = 0; y < 800; ++y)
      for (int x = 0; x < 1200; ++x) {
        const stelvane::TColor was = redCyan.RedBitmap().Pixel(x, y);
        const stelvane::TColor expected = was == stelvane::clRed    ? pair.First
                                          : was == stelvane::clCyan ? pair.Second
                                                                    : was;
        mismatches += (image.pixel(x, y) & 0xFFFFFFu) != expected;
      }
    EXPECT_EQ(mismatches, 0) << pair.Name;
  }
}

TEST_F(RenderToolTest, OutputNameTakesAFrameNumberWhichIsZeroForOnePicture) {
  const RunResult r = run("--random-data --output '" + (dir / "frame-%03d 100%%.png").string() + "'");
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(QImage(QString::fromStdString((dir / "frame-000 100%.png").string())).size(), QSize(1200, 800));
  EXPECT_EQ(run("--random-data --output '" + (dir / "plain.PNG").string() + "'").Status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "plain.PNG"));
}

TEST_F(RenderToolTest, NumberedOutputWritesEveryAnimatedFrame) {
  const RunResult r = run("--unit-sphere --animate 3 --output '" + (dir / "turn-%02d.png").string() + "'");
  ASSERT_EQ(r.Status, 0) << r.Err;
  stelvane::Scene scene;
  stelvane::CreateUnitSphere(scene.SpherePoints, 800);
  for (int frame = 0; frame < 3; ++frame) {
    stelvane::TurnScene(scene);
    stelvane::StereoRenderer renderer;
    renderer.Draw(scene, stelvane::RenderSettings{});
    const QImage image(QString::fromStdString((dir / ("turn-0" + std::to_string(frame) + ".png")).string()));
    ASSERT_EQ(image.size(), QSize(1200, 800)) << frame;
    int mismatches = 0;
    for (int y = 0; y < 800; ++y)
      for (int x = 0; x < 1200; ++x)
        mismatches += (image.pixel(x, y) & 0xFFFFFFu) != renderer.RedBitmap().Pixel(x, y);
    EXPECT_EQ(mismatches, 0) << frame;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "turn-03.png"));

  const RunResult failed =
      run("--unit-sphere --animate 3 --output '" + (dir / "none/f-%d.png").string() + "'");
  EXPECT_EQ(failed.Status, 1);
  EXPECT_EQ(lines(failed.Err).size(), 1u) << failed.Err; // said once, not once a frame
}

TEST_F(RenderToolTest, OutputRefusesOtherFormatsAndUnsafePatterns) {
  const struct {
    const char* Output;
    const char* Says;
  } cases[] = {
      {"scene.jpg",
       "--output writes PNG only (a lossy format would mix the two eyes' colours), so 'scene.jpg' "
       "must end in .png"},
      {"scene", "must end in .png"},
      {".png%d", "must end in .png"},
      {"f-%s.png", "--output 'f-%s.png' has a '%' that is not a frame number"},
      {"f-%n.png", "is not a frame number"},
      {"f-%d-%d.png", "has more than one frame number"},
      {"f-%999999999999d.png", "wider than 32 characters"},
      {"f-%.png", "is not a frame number"},
      {"f-%", "is not a frame number"},
  };
  for (const auto& c : cases) {
    const RunResult r = run(std::string("--random-data --output '") + c.Output + "'");
    EXPECT_EQ(r.Status, 2) << c.Output;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
  }
  const RunResult glasses = run("--random-data --glasses blue-yellow");
  EXPECT_EQ(glasses.Status, 2);
  EXPECT_NE(
      glasses.Err.find("--glasses needs red-cyan, cyan-red, green-magenta, magenta-green, red-blue or amber-blue, "
                       "not 'blue-yellow'"),
      std::string::npos);
  const struct {
    const char* Arguments;
    const char* Says;
  } choices[] = {
      {"--colour rainbow", "--colour needs inks, rgb, intensity, height, class or automatic, not 'rainbow'"},
      {"--stereo wiggle", "--stereo needs anaglyph, side-by-side, cross-eyed, over-under, interlaced, "
                          "half-side-by-side or half-over-under, not 'wiggle'"},
      {"--point-size 10", "--point-size needs plus, 1, 2, 3, 4, 5, 6, 7, 8, 9 or adaptive, not '10'"},
      {"--shading phong",
       "--shading needs none or edl, or edl:STRENGTH with a strength above 0, not 'phong'"},
      {"--shading edl:0",
       "--shading needs none or edl, or edl:STRENGTH with a strength above 0, not 'edl:0'"},
      {"--size 0x10", "--size needs WIDTHxHEIGHT, each a whole number from 1 to 16384, not '0x10'"},
      {"--size 800", "--size needs WIDTHxHEIGHT, each a whole number from 1 to 16384, not '800'"},
      {"--size 1x5 --stereo half-side-by-side", "--stereo half-side-by-side needs a --size 2 or more wide"},
      {"--stereo half-over-under --size 5x1", "--stereo half-over-under needs a --size 2 or more high"},
      {"--anaglyph best", "--anaglyph needs optimised, colour, half-colour or grey, not 'best'"},
      {"--view side", "--view needs top, front, back, left, right or bottom, not 'side'"},
      {"--zoom 0", "--zoom needs a number from 0.125 to 4096, not '0'"},
      {"--zoom 5000", "--zoom needs a number from 0.125 to 4096, not '5000'"},
      {"--zoom nan", "--zoom needs a number from 0.125 to 4096, not 'nan'"},
      {"--vertical-exaggeration 0.01", "--vertical-exaggeration needs a number from 0.1 to 100, not '0.01'"},
      {"--pivot 1,2", "--pivot needs three numbers X,Y,Z in the file's coordinates, not '1,2'"},
      {"--pivot 1,2,3,4", "not '1,2,3,4'"},
      {"--pivot 1,,3", "not '1,,3'"},
      {"--pivot 1,inf,3", "not '1,inf,3'"},
      {"--file-coordinates", "--file-coordinates needs --dump-points FILE"},
  };
  for (const auto& c : choices) {
    const RunResult r = run(std::string("--random-data ") + c.Arguments);
    EXPECT_EQ(r.Status, 2) << c.Arguments;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
  }
}

// The options reach the renderer: the PNG is the picture a renderer with those settings draws.
TEST_F(RenderToolTest, ColourAndStereoOptionsWriteThePictureTheyDescribe) {
  const struct {
    const char* Arguments;
    stelvane::ColourMode Colour;
    stelvane::StereoFormat Stereo;
    stelvane::AnaglyphMethod Method;
    stelvane::PointSize Size = stelvane::PointSize::Plus;
    stelvane::Shading Shade = stelvane::Shading::None;
    double Strength = 1;
    int Width = 1200, Height = 800;
  } cases[] = {
      {"--colour height --stereo side-by-side", stelvane::ColourMode::Height,
       stelvane::StereoFormat::SideBySide, stelvane::AnaglyphMethod::Optimised},
      {"--stereo over-under --invert", stelvane::ColourMode::Inks, stelvane::StereoFormat::OverUnder,
       stelvane::AnaglyphMethod::Optimised},
      {"--colour height --anaglyph half-colour", stelvane::ColourMode::Height,
       stelvane::StereoFormat::Anaglyph, stelvane::AnaglyphMethod::HalfColour},
      {"--point-size 6 --colour height", stelvane::ColourMode::Height, stelvane::StereoFormat::Anaglyph,
       stelvane::AnaglyphMethod::Optimised, stelvane::PointSize::Six},
      {"--shading edl:2 --point-size 3 --stereo cross-eyed", stelvane::ColourMode::Inks,
       stelvane::StereoFormat::CrossEyed, stelvane::AnaglyphMethod::Optimised, stelvane::PointSize::Three,
       stelvane::Shading::EyeDome, 2},
      {"--stereo half-side-by-side --size 1920x1080 --colour height", stelvane::ColourMode::Height,
       stelvane::StereoFormat::HalfSideBySide, stelvane::AnaglyphMethod::Optimised, stelvane::PointSize::Plus,
       stelvane::Shading::None, 1, 1920, 1080},
      {"--stereo side-by-side --size 600x400 --point-size adaptive", stelvane::ColourMode::Inks,
       stelvane::StereoFormat::SideBySide, stelvane::AnaglyphMethod::Optimised, stelvane::PointSize::Adaptive,
       stelvane::Shading::None, 1, 600, 400},
  };
  for (const auto& c : cases) {
    stelvane::Scene scene;
    stelvane::CreateUnitSphere(scene.SpherePoints, 800);
    stelvane::RandomSource random;
    stelvane::AddRandomData(scene.DataPoints, random);
    stelvane::RenderSettings settings;
    settings.Colour = c.Colour, settings.Stereo = c.Stereo, settings.Method = c.Method;
    settings.Invert = std::string(c.Arguments).find("--invert") != std::string::npos;
    settings.Size = c.Size, settings.Shade = c.Shade, settings.ShadingStrength = c.Strength;
    settings.Zoom = std::min(c.Width / 1200.0, c.Height / 800.0);
    stelvane::StereoRenderer renderer(c.Width, c.Height);
    renderer.Draw(scene, settings);
    const std::string png = (dir / "picture.png").string();
    const RunResult r = run("--unit-sphere --random-data " + std::string(c.Arguments) + " --output '" + png + "'");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.width(), renderer.Picture().Width()) << c.Arguments;
    ASSERT_EQ(image.height(), renderer.Picture().Height()) << c.Arguments;
    int mismatches = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        mismatches += (image.pixel(x, y) & 0xFFFFFFu) != renderer.Picture().Pixel(x, y);
    EXPECT_EQ(mismatches, 0) << c.Arguments;
  }
}

} // namespace

// A LAS file of point format 3 (GPS time and colour) with three points of known attributes, at
// a millimetre grid far from the origin, and the places in the picture where each lands.
class PickToolTest : public RenderToolTest {
protected:
  void SetUp() override {
    RenderToolTest::SetUp();
    stelvane::TLasLayout layout;
    layout.FormatByte = 3;
    layout.Scale[0] = layout.Scale[1] = layout.Scale[2] = 0.001;
    layout.Offset[0] = 500000, layout.Offset[1] = 4000000, layout.Offset[2] = 300;
    // Points 0 and 1 lie 3, 4 and 12 m apart: 13 m in all, 5 m on the ground.
    const std::vector<stelvane::TRecord> records{{1001, 2002, 5003}, {4001, 6002, 17003}, {-9000, 9000, 0}};
    std::string las = stelvane::makeLas(layout, records);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const std::size_t at = stelvane::recordStart(layout, i);
      stelvane::put<std::uint16_t>(las, at + 12, std::uint16_t(100 + i));            // intensity
      stelvane::put<std::uint8_t>(las, at + 14, std::uint8_t((1 + i % 2) | 2 << 3));    // return 1 or 2 of 2
      stelvane::put<std::uint8_t>(las, at + 15, std::uint8_t(i == 2 ? 7 : 2 + 4 * i)); // ground, building, noise
      stelvane::put<double>(las, at + 20, 1234.5 + double(i));                       // GPS time
      for (int c = 0; c < 3; ++c)
        stelvane::put<std::uint16_t>(las, at + 28 + 2 * c, std::uint16_t(1000 * (i + 1) + c));
    }
    file = (dir / "three.las").string();
    std::ofstream(file, std::ios::binary) << las;
    stelvane::Scene scene;
    scene.SetCloud(std::make_shared<const stelvane::CloudPoints>(stelvane::OpenCloud(file, 800)));
    const stelvane::DrawnPickView view(scene.Camera, stelvane::RenderSettings{}, 1200, 800);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const stelvane::ScenePoint p = scene.Cloud->At(i);
      stelvane::PickPlace at;
      ASSERT_TRUE(view.Place(p.X, p.Y, p.Z, at));
      places.push_back(std::to_string(int(at.Column)) + "," + std::to_string(int(at.Row)));
    }
  }

  std::string file;
  std::vector<std::string> places;
};

TEST_F(PickToolTest, PickPrintsThePointAsTheFileHoldsIt) {
  const RunResult r = run("--open '" + file + "' --pick " + places[0] + " --pick " + places[1] + " --pick " +
                          places[2] + " --pick 5,5");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(lines(r.Out),
            (std::vector<std::string>{
                "point 0: x=500001.001 y=4000002.002 z=305.003 intensity=100 class=2 (Ground) "
                "rgb=1000,1001,1002 return=1/2 gps-time=1234.500000",
                "point 1: x=500004.001 y=4000006.002 z=317.003 intensity=101 class=6 (Building) "
                "rgb=2000,2001,2002 return=2/2 gps-time=1235.500000",
                "point 2: x=499991.000 y=4000009.000 z=300.000 intensity=102 class=7 (Low Point (Noise)) "
                "rgb=3000,3001,3002 return=1/2 gps-time=1236.500000",
                "no point"}));
}

// The half formats squeeze each eye into half the frame: a click on either half picks what a
// click on the full eye's picture picks.
TEST_F(PickToolTest, HalfFormatsPickInEitherSqueezedEye) {
  const std::string same = run("--open '" + file + "' --pick " + places[0] + " --pick " + places[1]).Out;
  for (const char* format : {"half-side-by-side", "half-over-under"}) {
    const bool beside = std::string(format) == "half-side-by-side";
    std::string picks;
    for (int i = 0; i < 2; ++i) {
      const std::size_t comma = places[std::size_t(i)].find(',');
      const int column = std::stoi(places[std::size_t(i)].substr(0, comma)),
                row = std::stoi(places[std::size_t(i)].substr(comma + 1));
      for (int half = 0; half < 2; ++half)
        picks += beside ? " --pick " + std::to_string(600 * half + column / 2) + "," + std::to_string(row)
                        : " --pick " + std::to_string(column) + "," + std::to_string(400 * half + row / 2);
    }
    const RunResult r = run("--open '" + file + "' --stereo " + format + picks);
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::vector<std::string> expected = lines(same), got = lines(r.Out);
    EXPECT_EQ(got, (std::vector<std::string>{expected[0], expected[0], expected[1], expected[1]})) << format;
  }
}

TEST_F(PickToolTest, HiddenClassesAndHeightsAreNeitherDrawnNorPicked) {
  struct Case {
    std::string Options;
    std::vector<std::string> Expected; // the lines for points 0, 1 and 2
  };
  const Case cases[] = {
      {"--classes 2,6", {"point 0", "point 1", "no point"}},
      {"--classes 7", {"no point", "no point", "point 2"}},
      {"--height-range 305.003,317", {"point 0", "no point", "no point"}},
      {"--height-range ,305", {"no point", "no point", "point 2"}},
      {"--height-range 310, --classes 2,7", {"no point", "no point", "no point"}},
  };
  for (const Case& c : cases) {
    const RunResult r = run("--open '" + file + "' " + c.Options + " --pick " + places[0] + " --pick " + places[1] +
                            " --pick " + places[2] + " --output '" + (dir / "shown.png").string() + "'");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::vector<std::string> out = lines(r.Out);
    ASSERT_EQ(out.size(), 3u) << c.Options;
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(out[i].substr(0, c.Expected[i].size()), c.Expected[i]) << c.Options << " point " << i;
    // The picture shows the pluses of the points picked: none in colour where none is shown.
    const QImage image(QString::fromStdString((dir / "shown.png").string()));
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        inked += (image.pixel(x, y) & 0xFFFFFFu) != stelvane::clWhite;
    const auto shown = std::count_if(out.begin(), out.end(), [](const std::string& L) { return L != "no point"; });
    EXPECT_EQ(inked > 0, shown > 0) << c.Options;
  }
}

TEST_F(PickToolTest, MeasureGivesDistanceHorizontalAndVertical) {
  const RunResult r = run("--open '" + file + "' --measure " + places[0] + ":" + places[1] + " --measure " +
                          places[0] + ":5,5");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(lines(r.Out), (std::vector<std::string>{"distance=13.000 horizontal=5.000 vertical=12.000", "no point"}));
}

TEST_F(PickToolTest, BadPlacesClassesAndRangesAreUsageErrors) {
  for (const char* options : {"--pick 5", "--pick 5,x", "--pick 1,2,3", "--measure 1,2", "--measure 1,2:3",
                              "--classes 256", "--classes 2,,6", "--classes", "--height-range 1", "--height-range a,2"}) {
    const RunResult r = run("--open '" + file + "' " + options);
    EXPECT_EQ(r.Status, 2) << options;
    EXPECT_FALSE(r.Err.empty()) << options;
  }
}

// The first view of an opened cloud from the command line is the library's camera for it, and
// the pivot (in the file's coordinates) lies at the picture's centre at the screen's depth, so
// that both inks meet there: black on white.
TEST_F(RenderToolTest, ViewPivotZoomAndExaggerationSetTheFirstViewOfAnOpenedCloud) {
  const std::string file = (dir / "scan.csv").string();
  {
    std::ofstream scan(file);
    for (int i = 0; i < 400; ++i)
      scan << (i * 37 % 100) << ',' << (i * 53 % 40) << ',' << (i % 10) << '\n';
    scan << "37.5,12.25,4\n";
  }
  for (const stelvane::StandardView view :
       {stelvane::StandardView::Front, stelvane::StandardView::Top, stelvane::StandardView::Left}) {
    const std::string name(stelvane::ChoiceOf(stelvane::StandardViews, view).Name);
    const std::string png = (dir / (name + ".png")).string();
    const RunResult r =
        run("--open '" + file + "' --view " + name +
            " --pivot 37.5,12.25,4 --zoom 3 --vertical-exaggeration 2 --output '" + png + "'");
    ASSERT_EQ(r.Status, 0) << r.Err;
    stelvane::Scene scene;
    scene.SetCloud(std::make_shared<const stelvane::CloudPoints>(stelvane::OpenCloud(file, 800)));
    scene.Camera.Exaggeration = 2;
    scene.Camera.Turn = stelvane::AnglesOf(view).Turn;
    scene.Camera.PivotOn(scene.Cloud->PlaceFilePoint(37.5, 12.25, 4));
    scene.Camera.Zoom = 3;
    stelvane::RenderSettings settings;
    settings.Tilt = stelvane::AnglesOf(view).Tilt;
    stelvane::StereoRenderer renderer;
    renderer.Draw(scene, settings);
    SCOPED_TRACE(name);
    expectPicture(png, renderer.Picture());
    EXPECT_EQ(QImage(QString::fromStdString(png)).pixel(600, 400) & 0xFFFFFFu, 0u);
  }
}

// --dump-points writes an opened cloud placed, its heights scaled by the exaggeration, or with
// --file-coordinates as the file holds them: LAS steps times their decimal scale give the
// decimal, text the numbers as written.
TEST_F(RenderToolTest, DumpsWriteTheCloudPlacedWithItsExaggerationOrAsTheFileHoldsIt) {
  std::ofstream(dir / "four.xyz") << "x y z\n0 0 0\n10 20 30\nNaN 0 0\n5 5 5\n";
  const RunResult high =
      run("--open '" + (dir / "four.xyz").string() + "' --vertical-exaggeration 3 --dump-points -");
  ASSERT_EQ(high.Status, 0) << high.Err;
  EXPECT_EQ(lines(high.Out)[0], "data,0,1,-106.66666666666667,213.33333333333334,960");
  EXPECT_EQ(lines(high.Out)[2], "data,2,1,0,106.66666666666667,640");

  stelvane::TLasLayout layout;
  layout.Offset[0] = 431000, layout.Offset[1] = 5200000;
  std::ofstream(dir / "survey.las", std::ios::binary)
      << stelvane::makeLas(layout, {{50, 25, -2501}, {12345, -7, 1}});
  std::ofstream(dir / "survey.txt") << "431000.5 5200000.25 -25.01\n0.1 1e-7 123456789.125\n";
  const RunResult las =
      run("--open '" + (dir / "survey.las").string() + "' --file-coordinates --dump-points -");
  EXPECT_EQ(las.Out, "data,0,1,431000.5,5200000.25,-25.01\ndata,1,0,431123.45,5199999.93,0.01\n");
  const RunResult text =
      run("--file-coordinates --open '" + (dir / "survey.txt").string() + "' --dump-points -");
  EXPECT_EQ(text.Out, "data,0,1,431000.5,5200000.25,-25.01\ndata,1,0,0.1,1e-07,123456789.125\n");
}
