// The blocks of an opened cloud a view may show: chosen from the cloud's run boxes, sampled
// within a budget while the view moves, and refined at rest to exactly the full picture.
#include "scene/RunsInView.h"

#include "scene/CloudBuilder.h"
#include "scene/StereoRenderer.h"

#include <gtest/gtest.h>

#include <random>

namespace stelvane {
namespace {

constexpr std::size_t block = CloudRuns::BlockPoints;

// Blocks whole blocks of points within Spread of (X, Y, Z), in placed coordinates, with every
// attribute a colour mode reads.
void addCluster(PointSet& Points, double X, double Y, double Z, int Blocks, double Spread) {
  std::mt19937 random(unsigned(Points.size()) + 1);
  std::uniform_real_distribution<double> jitter(-Spread, Spread);
  for (std::size_t i = 0; i < std::size_t(Blocks) * block; ++i) {
    ScenePoint p(0, X + jitter(random), Y + jitter(random), Z + jitter(random));
    p.Has = paColour | paIntensity | paClass;
    p.Red = std::uint8_t(i * 7), p.Green = std::uint8_t(i * 13), p.Blue = std::uint8_t(i * 3);
    p.Intensity = std::uint16_t(random());
    p.Class = std::uint8_t(2 + i % 4);
    Points.push_back(p);
  }
}

// A wall 3000 wide and 2000 high facing the viewer, scanned in rows as a scanner writes them.
PointSet wall() {
  PointSet points;
  std::mt19937 random(5);
  std::uniform_real_distribution<double> jitter(-2, 2);
  for (int row = 0; row < 200; ++row)
    for (int column = 0; column < 600; ++column) {
      ScenePoint p(0, -1500 + (row % 2 ? 599 - column : column) * 5 + jitter(random), jitter(random) * 10,
                   -1000 + row * 10 + jitter(random));
      p.Has = paColour | paIntensity | paClass;
      p.Red = std::uint8_t(row * 3), p.Green = std::uint8_t(column), p.Blue = std::uint8_t(row + column);
      p.Intensity = std::uint16_t(random());
      p.Class = std::uint8_t(2 + (row + column) % 5);
      points.push_back(p);
    }
  return points;
}

Scene sceneOf(const PointSet& Points, std::array<double, 3> Pivot, double Zoom) {
  Scene s;
  s.SetCloud(std::make_shared<const CloudPoints>(CloudOfPoints(Points)));
  s.Camera.PivotOn(Pivot);
  s.Camera.Zoom = Zoom;
  return s;
}

std::size_t inkedPixels(const TBitmap& Picture) {
  std::size_t n = 0;
  for (int y = 0; y < Picture.Height(); ++y)
    for (int x = 0; x < Picture.Width(); ++x)
      n += Picture.Pixel(x, y) != clWhite;
  return n;
}

// Five clusters of 8 blocks; the camera zooms 4x on the fourth. The others lie outside the
// picture, the fifth in line with it but behind the eyes.
TEST(RunsInViewTest, AViewZoomedOnOneClusterChoosesItsBlocksAloneAndSamplesThemWithinTheBudget) {
  PointSet points;
  for (const auto& at : {std::array<double, 3>{-300, 0, -200},
                         {300, 0, -200},
                         {-300, 0, 200},
                         {300, 0, 200},
                         {300, 1200, 200}})
    addCluster(points, at[0], at[1], at[2], 8, 20);
  const Scene s = sceneOf(points, {300, 0, 200}, 4);
  const RenderSettings settings;
  std::vector<std::uint32_t> chosen;
  EXPECT_FALSE(ChooseRunsInView(s.Cloud->Runs(), CloudProjection(s.Camera, settings, 1200, 800), 1200, 800, 1,
                                chosen));
  EXPECT_EQ(chosen, (std::vector<std::uint32_t>{24, 25, 26, 27, 28, 29, 30, 31}));
  // Zoomed out, with the fifth cluster in front of the eyes, every block shows: no list needed.
  Scene out = sceneOf(points, {0, 0, 0}, 0.5);
  EXPECT_TRUE(ChooseRunsInView(out.Cloud->Runs(), CloudProjection(out.Camera, settings, 1200, 800), 1200, 800,
                               1, chosen));
  EXPECT_TRUE(chosen.empty());

  StereoRenderer r(1200, 800, 2), full(1200, 800, 2);
  full.Draw(s, settings);
  for (const std::size_t budget : {std::size_t(700), std::size_t(1500)}) {
    r.Draw(s, settings, budget);
    EXPECT_FALSE(r.Complete());
    EXPECT_LE(r.CloudPointsDrawn(), budget + block) << budget;
    EXPECT_GE(r.CloudPointsDrawn(), budget / 2) << budget;
  }
  // A budget of the cluster's points draws all there is to see: the full picture.
  r.Draw(s, settings, 8 * block);
  EXPECT_TRUE(r.Complete());
  EXPECT_EQ(r.CloudPointsDrawn(), 8 * block);
  EXPECT_EQ(r.Picture(), full.Picture());
}

RenderSettings look(ColourMode Colour, PointSize Size, StereoFormat Stereo = StereoFormat::Anaglyph,
                    Shading Shade = Shading::None, int Tilt = 0, bool Filtered = false) {
  RenderSettings s;
  s.Filter.Hidden[3] = Filtered;
  s.Colour = Colour;
  s.Size = Size;
  s.Stereo = Stereo;
  s.Shade = Shade;
  s.Tilt = Tilt;
  return s;
}

// The wall zoomed 3x on its upper left, with single blocks just left of the picture, whose
// discs of 9 pixels reach in: refining at rest ends in exactly the full picture in every look,
// having drawn only a part of the cloud.
TEST(RunsInViewTest, RefiningAZoomedViewEndsInExactlyTheFullPicture) {
  PointSet points = wall();
  const std::array<double, 3> pivot{-1000, 0, -600};
  const double zoom = 3;
  // Centres 3 pixels left of the picture at the screen's depth, where both eyes see them alike.
  for (int k = -3; k <= 3; ++k)
    addCluster(points, pivot[0] - 603 / zoom, 0, pivot[2] + k * 30, 1, 0.01);
  const Scene s = sceneOf(points, pivot, zoom);
  const CloudProjection projection(s.Camera, RenderSettings{}, 1200, 800);
  std::vector<std::uint32_t> plus, disc;
  ChooseRunsInView(s.Cloud->Runs(), projection, 1200, 800, 1, plus);
  ChooseRunsInView(s.Cloud->Runs(), projection, 1200, 800, 4, disc);
  EXPECT_EQ(disc.size(), plus.size() + 7) << "the blocks left of the picture";

  struct Case {
    const char* Name;
    RenderSettings Settings;
  };
  for (const Case& c : {
           Case{"inks, plus", look(ColourMode::Inks, PointSize::Plus)},
           Case{"inks, disc 9", look(ColourMode::Inks, PointSize::Nine)},
           Case{"inks, adaptive, tilted",
                look(ColourMode::Inks, PointSize::Adaptive, StereoFormat::Anaglyph, Shading::None, 25)},
           Case{"rgb, disc 9, side by side",
                look(ColourMode::Rgb, PointSize::Nine, StereoFormat::SideBySide)},
           Case{"height, disc 9", look(ColourMode::Height, PointSize::Nine)},
           Case{"intensity, disc 9, interlaced",
                look(ColourMode::Intensity, PointSize::Nine, StereoFormat::Interlaced)},
           Case{"class, shaded",
                look(ColourMode::Class, PointSize::Three, StereoFormat::Anaglyph, Shading::EyeDome)},
           Case{"height, class 3 hidden",
                look(ColourMode::Height, PointSize::Two, StereoFormat::Anaglyph, Shading::None, 10, true)},
           Case{"inks, shaded, disc 9",
                look(ColourMode::Inks, PointSize::Nine, StereoFormat::Anaglyph, Shading::EyeDome)},
       }) {
    StereoRenderer full(1200, 800, 2), r(1200, 800, 2);
    full.Draw(s, c.Settings);
    r.SetMinPointsPerThread(1);
    r.Draw(s, c.Settings, 1000);
    int frames = 0;
    std::size_t drawn = r.CloudPointsDrawn();
    while (!r.Refine(s, 1000)) {
      ++frames;
      drawn += r.CloudPointsDrawn();
    }
    EXPECT_GT(frames, 2) << c.Name;
    EXPECT_LT(drawn, s.Cloud->Size() / 4) << c.Name;
    EXPECT_EQ(r.Picture(), full.Picture()) << c.Name;
  }
  // The discs left of the picture ink its first column.
  StereoRenderer full(1200, 800, 1);
  full.Draw(s, look(ColourMode::Inks, PointSize::Nine));
  bool edge = false;
  for (int y = 300; y < 500; ++y)
    edge |= full.Picture().Pixel(0, y) != clWhite;
  EXPECT_TRUE(edge);
}

// Zoomed 8x into a corner, a moving frame's sample puts many more points into the picture than
// one spread over the whole cloud, and an empty view takes none and is complete at once.
TEST(RunsInViewTest, ACornerZoomGetsMorePointsIntoThePictureThanAWholeCloudSample) {
  const Scene s = sceneOf(wall(), {-1300, 0, -870}, 8);
  const RenderSettings settings;
  StereoRenderer inView(1200, 800, 2), whole(1200, 800, 2);
  whole.SetSampleInView(false);
  inView.Draw(s, settings, 1000);
  whole.Draw(s, settings, 1000);
  EXPECT_FALSE(inView.Complete());
  EXPECT_GT(inkedPixels(inView.Picture()), 4 * inkedPixels(whole.Picture()));

  Scene away = s;
  away.Camera.PivotOn({5000, 0, 0});
  inView.Draw(away, settings, 5000);
  EXPECT_TRUE(inView.Complete());
  EXPECT_EQ(inView.CloudPointsDrawn(), 0u);
  EXPECT_EQ(inkedPixels(inView.Picture()), 0u);
}

} // namespace
} // namespace stelvane
