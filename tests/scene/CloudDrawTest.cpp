// Opened clouds: kept compactly, turned by a view angle as they are drawn, sampled while the
// view moves and refined to the full picture at rest.
#include "scene/Animation.h"
#include "scene/CloudBuilder.h"
#include "scene/Generators.h"
#include "scene/StereoRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace stelvane {
namespace {

// A quarter step is exact in single precision for these steps, so all three forms can hold the
// same values.
const TGridAxis quarter(0.25, 0);
const std::array<CentredAxis, 3> placing{CentredAxis{10, 1.1L}, CentredAxis{-5, 1.1L}, CentredAxis{2, 0.5L}};

struct FileValues {
  std::int32_t X, Y, Z;
  ScenePoint Head;
};

// Points in file order along a scan path over a square, with colour, intensity and pen-ups every
// PolylineEvery points (0: none after the first).
std::vector<FileValues> scan(std::size_t Count, std::size_t PolylineEvery = 0, std::uint8_t Has = paColour) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> jitter(-40, 40);
  std::vector<FileValues> points(Count);
  const auto side = std::size_t(std::sqrt(double(Count))) + 1;
  for (std::size_t i = 0; i < Count; ++i) {
    FileValues& p = points[i];
    const auto row = std::int32_t(i / side), column = std::int32_t(i % side);
    p.X = (row % 2 ? std::int32_t(side) - column : column) * 3000 / std::int32_t(side) - 1500 + jitter(random);
    p.Y = row * 3000 / std::int32_t(side) - 1500 + jitter(random);
    p.Z = jitter(random) * 10;
    p.Head.PenUp = i == 0 || (PolylineEvery != 0 && i % PolylineEvery == 0);
    p.Head.Has = Has;
    p.Head.Red = std::uint8_t(i * 7), p.Head.Green = std::uint8_t(i * 13), p.Head.Blue = std::uint8_t(i * 3);
    p.Head.Intensity = std::uint16_t(i * 31);
  }
  return points;
}

std::shared_ptr<const CloudPoints> cloudOf(const std::vector<FileValues>& Points, CloudForm Form) {
  if (Form == CloudForm::Grid) {
    CloudBuilder builder({quarter, quarter, quarter});
    for (const FileValues& p : Points)
      builder.AddSteps(p.Head, p.X, p.Y, p.Z);
    return std::make_shared<const CloudPoints>(builder.Finish(placing));
  }
  CloudBuilder builder(Form);
  for (const FileValues& p : Points)
    builder.AddValues(p.Head, quarter(p.X), quarter(p.Y), -quarter(p.Z));
  return std::make_shared<const CloudPoints>(builder.Finish(placing));
}

Scene sceneOf(std::shared_ptr<const CloudPoints> Cloud, bool WithSphere = true) {
  Scene s;
  if (WithSphere)
    CreateUnitSphere(s.SpherePoints, 800);
  s.SetCloud(std::move(Cloud));
  return s;
}

RenderSettings settingsOf(ColourMode Colour, StereoFormat Stereo, bool Lines = false) {
  RenderSettings s;
  s.Colour = Colour;
  s.Stereo = Stereo;
  s.ConnectDots = Lines;
  s.Tilt = 20;
  return s;
}

struct Look {
  const char* Name;
  RenderSettings Settings;
};
const Look looks[] = {
    {"inks, anaglyph", settingsOf(ColourMode::Inks, StereoFormat::Anaglyph)},
    {"inks, lines", settingsOf(ColourMode::Inks, StereoFormat::Anaglyph, true)},
    {"inks, interlaced", settingsOf(ColourMode::Inks, StereoFormat::Interlaced)},
    {"rgb, anaglyph", settingsOf(ColourMode::Rgb, StereoFormat::Anaglyph)},
    {"intensity, side by side", settingsOf(ColourMode::Intensity, StereoFormat::SideBySide)},
    {"height, lines", settingsOf(ColourMode::Height, StereoFormat::OverUnder, true)},
};

// The picture of the cloud's decoded points as a point set, turned by Degrees in one turn.
TBitmap pointSetPicture(const CloudPoints& Cloud, const PointSet& Sphere, double Degrees,
                        const RenderSettings& Settings) {
  PointSet points = Cloud.Decoded();
  const double a = Degrees * std::numbers::pi / 180;
  for (ScenePoint& p : points) {
    const double x = p.X, y = p.Y;
    p.X = x * std::cos(a) + y * std::sin(a);
    p.Y = -x * std::sin(a) + y * std::cos(a);
  }
  StereoRenderer r(1200, 800, 1);
  r.Draw(points, Sphere, Settings);
  return r.Picture();
}

TEST(CloudDrawTest, EveryStorageFormDecodesAndDrawsLikeThePointSetForEveryThreadCount) {
  const std::vector<FileValues> values = scan(20000, 500);
  const auto grid = cloudOf(values, CloudForm::Grid);
  const auto single = cloudOf(values, CloudForm::Single);
  const auto wide = cloudOf(values, CloudForm::Double);
  ASSERT_EQ(grid->Form(), CloudForm::Grid);
  ASSERT_EQ(single->Form(), CloudForm::Single);
  EXPECT_EQ(grid->BytesPerPoint(), 16u);
  EXPECT_EQ(single->BytesPerPoint(), 16u);
  const PointSet decoded = grid->Decoded();
  ASSERT_EQ(single->Decoded(), decoded);
  ASSERT_EQ(wide->Decoded(), decoded);
  for (const Look& look : looks) {
    const Scene start = sceneOf(grid);
    const TBitmap expected = pointSetPicture(*grid, start.SpherePoints, 0, look.Settings);
    for (const auto& cloud : {grid, single, wide})
      for (int threads : {1, 2, 3}) {
        StereoRenderer r(1200, 800, threads);
        r.SetMinPointsPerThread(1);
        r.Draw(sceneOf(cloud), look.Settings);
        EXPECT_EQ(r.Picture(), expected) << look.Name << ", " << threads << " threads";
      }
  }
}

// After N animation steps and some drags an opened cloud draws what its stored points draw
// turned once by the whole angle; its points are never changed, the sphere turns in place.
TEST(CloudDrawTest, TheViewAngleTurnsTheCloudAsOneTurnOfItsStoredPoints) {
  const auto cloud = cloudOf(scan(5000), CloudForm::Grid);
  const PointSet before = cloud->Decoded();
  const RenderSettings settings = settingsOf(ColourMode::Inks, StereoFormat::Anaglyph);
  Scene s = sceneOf(cloud, false);
  StereoRenderer r(1200, 800, 2);
  int steps = 0;
  for (int n : {1, 6, 65, 1}) { // through a whole turn and past it
    for (int i = 0; i < n; ++i)
      r.Step(s, settings);
    steps += n;
    const double degrees = std::fmod(steps * 5.0, 360.0);
    EXPECT_EQ(s.Camera.Turn, degrees);
    EXPECT_EQ(r.Picture(), pointSetPicture(*cloud, {}, degrees, settings)) << steps << " steps";
  }
  for (int pixels : {-3, 41, -900}) { // a drag turns half a degree a pixel
    TurnView(s, pixels * 0.5);
    r.Draw(s, settings);
    EXPECT_EQ(r.Picture(), pointSetPicture(*cloud, {}, s.Camera.Turn, settings)) << pixels << " pixels";
  }
  EXPECT_GE(s.Camera.Turn, 0);
  EXPECT_LT(s.Camera.Turn, 360);
  EXPECT_EQ(cloud->Decoded(), before);
}

// The inked pixels of a picture, on any background.
std::vector<bool> inked(const TBitmap& Picture) {
  std::vector<bool> ink(std::size_t(Picture.Width()) * std::size_t(Picture.Height()));
  const TColor background = Picture.Pixel(0, 0);
  for (int y = 0; y < Picture.Height(); ++y)
    for (int x = 0; x < Picture.Width(); ++x)
      ink[std::size_t(y) * std::size_t(Picture.Width()) + std::size_t(x)] = Picture.Pixel(x, y) != background;
  return ink;
}

// A sample of a twentieth of the points reaches every part of the picture the cloud covers, and
// is the same sample on every draw.
TEST(CloudDrawTest, ASampleIsSpreadOverTheWholeCloudAndTheSameOnEveryFrame) {
  const auto cloud = cloudOf(scan(200000), CloudForm::Grid);
  const Scene s = sceneOf(cloud, false);
  const RenderSettings settings = settingsOf(ColourMode::Inks, StereoFormat::Anaglyph);
  StereoRenderer r(1200, 800, 2);
  r.Draw(s, settings);
  const std::vector<bool> full = inked(r.Picture());
  r.Draw(s, settings, 10000);
  EXPECT_FALSE(r.Complete());
  const TBitmap sample = r.Picture();
  r.Draw(s, settings, 10000);
  EXPECT_EQ(r.Picture(), sample);
  const std::vector<bool> some = inked(sample);
  constexpr int cells = 16; // the picture in 16 x 16 cells of 75 x 50 pixels
  int covered = 0;
  for (int cy = 0; cy < cells; ++cy)
    for (int cx = 0; cx < cells; ++cx) {
      int inFull = 0, inSample = 0;
      for (int y = cy * 50; y < (cy + 1) * 50; ++y)
        for (int x = cx * 75; x < (cx + 1) * 75; ++x) {
          inFull += full[std::size_t(y) * 1200 + std::size_t(x)];
          inSample += some[std::size_t(y) * 1200 + std::size_t(x)];
        }
      // Where the cloud covers a cell (more than its fringe), the sample reaches it.
      if (inFull > 75 * 50 / 10) {
        EXPECT_GT(inSample, 0) << "cell " << cx << ", " << cy;
      }
      covered += inFull > 75 * 50 / 10;
    }
  EXPECT_GT(covered, cells * cells / 3);
}

// A line sample takes whole polylines: it inks nothing the full picture does not.
TEST(CloudDrawTest, ALineSampleDrawsWholePolylinesOnly) {
  const auto cloud = cloudOf(scan(100000, 300), CloudForm::Grid);
  const Scene s = sceneOf(cloud, false);
  const RenderSettings settings = settingsOf(ColourMode::Inks, StereoFormat::Anaglyph, true);
  StereoRenderer r(1200, 800, 2);
  r.Draw(s, settings);
  const std::vector<bool> full = inked(r.Picture());
  r.Draw(s, settings, 5000);
  const std::vector<bool> some = inked(r.Picture());
  std::size_t extra = 0, shown = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    extra += some[i] && !full[i];
    shown += some[i];
  }
  EXPECT_EQ(extra, 0u);
  EXPECT_GT(shown, 0u);
}

// At rest the picture grows frame by frame to exactly the full draw, in every look and for
// every number of threads; a full draw of the same scene afterwards starts afresh.
TEST(CloudDrawTest, RefiningEndsInExactlyTheFullPicture) {
  const auto cloud = cloudOf(scan(60000, 700, paColour), CloudForm::Single);
  for (const Look& look : looks)
    for (int threads : {1, 2}) {
      Scene s = sceneOf(cloud);
      for (int i = 0; i < 3; ++i)
        TurnScene(s);
      StereoRenderer full(1200, 800, threads);
      full.Draw(s, look.Settings);
      StereoRenderer r(1200, 800, threads);
      r.SetMinPointsPerThread(1);
      r.Draw(s, look.Settings, 3000);
      int frames = 0;
      while (!r.Refine(s, 9000))
        ++frames;
      EXPECT_GT(frames, 2) << look.Name;
      EXPECT_TRUE(r.Complete());
      EXPECT_EQ(r.Picture(), full.Picture()) << look.Name << ", " << threads << " threads";
      // Moving again: a sample, then a full draw, from a clean picture.
      r.Step(s, look.Settings, 3000);
      full.Step(s, look.Settings);
      r.Draw(s, look.Settings);
      EXPECT_EQ(r.Picture(), full.Picture()) << look.Name << " after refining";
    }
}

// Threads that hold few dots draw most of each frame's dots at once, without their colours: where
// such a dot covers one an earlier frame kept, the picture shows its colour, not the kept one's.
TEST(CloudDrawTest, RefiningWithFewHeldDotsEndsInTheFullPicture) {
  const auto cloud = cloudOf(scan(60000, 0, paColour), CloudForm::Single);
  const RenderSettings settings = settingsOf(ColourMode::Rgb, StereoFormat::Anaglyph);
  for (int threads : {1, 2}) {
    Scene s = sceneOf(cloud);
    StereoRenderer full(1200, 800, threads);
    full.Draw(s, settings);
    StereoRenderer r(1200, 800, threads);
    r.SetMinPointsPerThread(1);
    r.SetHeldDots(100);
    r.Draw(s, settings, 3000);
    while (!r.Refine(s, 9000)) {
    }
    EXPECT_EQ(r.Picture(), full.Picture()) << threads << " threads";
  }
}

// A sphere set whose first point continues the pen of the frame before: refining the next frame
// starts from that pen too, as its full draw does.
TEST(CloudDrawTest, RefiningStartsThePolylinesFromThePensOfTheFrameBefore) {
  const auto cloud = cloudOf(scan(60000), CloudForm::Grid);
  Scene s = sceneOf(cloud, false);
  s.SpherePoints = {{0, 300, 0, -200}, {0, -250, 100, 150}, {0, 100, -300, 0}};
  const RenderSettings settings = settingsOf(ColourMode::Inks, StereoFormat::Anaglyph);
  StereoRenderer full(1200, 800, 2), r(1200, 800, 2);
  for (int frame = 0; frame < 3; ++frame) {
    TurnScene(s);
    full.Draw(s, settings);
    r.Draw(s, settings, 3000);
    while (!r.Refine(s, 9000)) {
    }
    EXPECT_EQ(r.Picture(), full.Picture()) << "frame " << frame;
  }
}

} // namespace
} // namespace stelvane
