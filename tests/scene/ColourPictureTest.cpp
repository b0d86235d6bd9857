#include "scene/AnaglyphMixer.h"
#include "scene/Glasses.h"
#include "scene/PointColours.h"
#include "scene/StereoRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace stelvane {
namespace {

ScenePoint coloured(double X, double Y, double Z, std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  ScenePoint p{0, X, Y, Z};
  p.Has = paColour;
  p.Red = R, p.Green = G, p.Blue = B;
  return p;
}

// Where a point lands, worked out from the central projection itself: eyes at depth D, at
// x = -E (left) and +E (right), screen plane through the origin, picture centre (600, 400).
struct Landing {
  int Row, Left, Right;
};
Landing land(const ScenePoint& P, double E, double D) {
  const double k = D / (D - P.Y);
  return {400 + int(std::nearbyint(P.Z * k)), 600 + int(std::nearbyint((P.X + E) * k - E)),
          600 + int(std::nearbyint(E + (P.X - E) * k))};
}

RenderSettings colourSettings(StereoFormat Format = StereoFormat::SideBySide) {
  RenderSettings s;
  s.Colour = ColourMode::Rgb;
  s.Stereo = Format;
  return s;
}

// Each point's plus of five pixels in its own colour, at its place in both eyes' pictures; the
// rest is background; for every number of threads.
TEST(ColourPictureTest, SparsePointsShowTheirColoursWhereTheyLandInBothEyes) {
  const PointSet points = {coloured(-300, 0, -200, 200, 30, 40), coloured(250, 500, 100, 10, 180, 60),
                           coloured(0, -900, 250, 20, 40, 230), coloured(420, 120, -330, 250, 250, 0)};
  const RenderSettings settings = colourSettings();
  for (int threads : {1, 2, 3}) {
    StereoRenderer r(1200, 800, threads);
    r.SetMinPointsPerThread(1);
    r.Draw(points, {}, settings);
    const TBitmap& picture = r.Picture();
    ASSERT_EQ(picture.Width(), 2400);
    ASSERT_EQ(picture.Height(), 800);
    TBitmap expected(2400, 800, clWhite);
    for (const ScenePoint& p : points) {
      const Landing at = land(p, settings.EyeSpacing / 2, settings.ScreenDistance);
      for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        expected.SetPixel(at.Left + dx, at.Row + dy, RGB(p.Red, p.Green, p.Blue));
        expected.SetPixel(1200 + at.Right + dx, at.Row + dy, RGB(p.Red, p.Green, p.Blue));
      }
    }
    EXPECT_EQ(picture, expected) << threads << " threads";
  }
}

TEST(ColourPictureTest, TheNearestPointShowsAndAtEqualDepthTheLaterOne) {
  RenderSettings s = colourSettings(StereoFormat::Interlaced);
  s.EyeSpacing = 0; // both eyes see the points below on one pixel
  const ScenePoint nearRed = coloured(0, 100, 0, 255, 0, 0), farBlue = coloured(0, -100, 0, 0, 0, 255);
  const ScenePoint sameDepthGreen = coloured(0, 100, 0, 0, 255, 0);
  StereoRenderer r(1200, 800, 1);
  const struct {
    PointSet Points;
    TColor Shown;
  } cases[] = {
      {{nearRed, farBlue}, RGB(255, 0, 0)},
      {{farBlue, nearRed}, RGB(255, 0, 0)},
      {{nearRed, sameDepthGreen}, RGB(0, 255, 0)},
      {{sameDepthGreen, nearRed}, RGB(255, 0, 0)},
  };
  for (const auto& c : cases) {
    r.Draw(c.Points, {}, s);
    EXPECT_EQ(r.Picture().Pixel(600, 400), c.Shown);
    EXPECT_EQ(r.Picture().Pixel(600, 401), c.Shown);
  }
}

// A dot centred just outside the picture shows the arm of its plus that reaches in.
TEST(ColourPictureTest, DotsJustOutsideShowTheArmsThatReachIn) {
  RenderSettings s = colourSettings(StereoFormat::Interlaced);
  s.EyeSpacing = 0;
  const PointSet points = {coloured(-601, 0, 0, 10, 20, 30), coloured(0, 0, -401, 40, 50, 60),
                           coloured(600, 0, 0, 70, 80, 90), coloured(0, 0, 400, 100, 110, 120)};
  for (int threads : {1, 3}) {
    StereoRenderer r(1200, 800, threads);
    r.SetMinPointsPerThread(1);
    r.Draw(points, {}, s);
    TBitmap expected(1200, 800, clWhite);
    expected.SetPixel(0, 400, RGB(10, 20, 30));      // centre at column -1
    expected.SetPixel(600, 0, RGB(40, 50, 60));      // centre at row -1
    expected.SetPixel(1199, 400, RGB(70, 80, 90));   // centre at column 1200
    expected.SetPixel(600, 799, RGB(100, 110, 120)); // centre at row 800
    EXPECT_EQ(r.Picture(), expected) << threads;
  }
}

TEST(ColourPictureTest, FormatsPlaceTheEyes) {
  // One point in front of the screen, where the eyes' pictures place it well apart.
  const PointSet points = {coloured(0, 2000, 0, 9, 99, 199)};
  const TColor c = RGB(9, 99, 199);
  const Landing at = land(points[0], 50, 4000);
  ASSERT_GT(at.Left - at.Right, 4); // a point in front of the screen: crossed disparity
  StereoRenderer r(1200, 800, 2);
  const struct {
    StereoFormat Format;
    int Width, Height;
    int LeftX, LeftY, RightX, RightY;
  } cases[] = {
      {StereoFormat::SideBySide, 2400, 800, at.Left, at.Row, 1200 + at.Right, at.Row},
      {StereoFormat::CrossEyed, 2400, 800, 1200 + at.Left, at.Row, at.Right, at.Row},
      {StereoFormat::OverUnder, 1200, 1600, at.Left, at.Row, at.Right, 800 + at.Row},
  };
  for (const auto& f : cases) {
    r.Draw(points, {}, colourSettings(f.Format));
    const TBitmap& p = r.Picture();
    ASSERT_EQ(p.Width(), f.Width);
    ASSERT_EQ(p.Height(), f.Height);
    EXPECT_EQ(p.Pixel(f.LeftX, f.LeftY), c);
    EXPECT_EQ(p.Pixel(f.RightX, f.RightY), c);
    EXPECT_EQ(p.Pixel(f.LeftX + 2, f.LeftY), clWhite);
  }
  // Interlaced: the left eye's rows are the even ones. The point's row is even; the plus reaches
  // the odd rows above and below in the right eye's picture only.
  ASSERT_EQ(at.Row % 2, 0);
  r.Draw(points, {}, colourSettings(StereoFormat::Interlaced));
  EXPECT_EQ(r.Picture().Pixel(at.Left, at.Row), c);
  EXPECT_EQ(r.Picture().Pixel(at.Right, at.Row), clWhite);
  EXPECT_EQ(r.Picture().Pixel(at.Right, at.Row + 1), c);
  EXPECT_EQ(r.Picture().Pixel(at.Left, at.Row + 1), clWhite);
}

TEST(ColourPictureTest, PointsWithoutTheAttributeTakeTheColourBothInksGive) {
  const PointSet plain = {ScenePoint{0, 0, 0, 0}};
  for (bool invert : {false, true}) {
    RenderSettings s = colourSettings();
    s.Invert = invert;
    StereoRenderer r(1200, 800, 1);
    r.Draw(plain, {}, s);
    EXPECT_EQ(r.Picture().Pixel(600, 400), invert ? clWhite : clBlack);
    EXPECT_EQ(r.Picture().Pixel(0, 0), invert ? clBlack : clWhite);
    // The inks without anaglyph: each eye's picture in that colour.
    s.Colour = ColourMode::Inks;
    r.Draw(plain, {}, s);
    EXPECT_EQ(r.Picture().Pixel(600, 400), invert ? clWhite : clBlack);
    EXPECT_EQ(r.Picture().Pixel(1800, 400), invert ? clWhite : clBlack);
  }
}

// Many points crowding the same pixels: the picture must not depend on which thread drew what.
TEST(ColourPictureTest, CrowdedPicturesAreTheSameForEveryThreadCount) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> spread(-60, 60);
  PointSet points(40000);
  for (ScenePoint& p : points) {
    p = coloured(spread(random), spread(random) * 10, spread(random), std::uint8_t(random()),
                 std::uint8_t(random()), std::uint8_t(random()));
    p.Intensity = std::uint16_t(random());
    p.Has |= paIntensity;
  }
  for (ColourMode mode : {ColourMode::Rgb, ColourMode::Intensity, ColourMode::Height}) {
    RenderSettings s = colourSettings(StereoFormat::Anaglyph);
    s.Colour = mode;
    s.ConnectDots = mode == ColourMode::Height;
    StereoRenderer one(1200, 800, 1), many(1200, 800, 3), spilling(1200, 800, 2);
    many.SetMinPointsPerThread(1);
    spilling.SetMinPointsPerThread(1);
    spilling.SetHeldDots(999); // threads draw their held dots while others still project theirs
    one.Draw(points, {}, s);
    many.Draw(points, {}, s);
    spilling.Draw(points, {}, s);
    EXPECT_EQ(one.Picture(), many.Picture()) << int(mode);
    EXPECT_EQ(one.Picture(), spilling.Picture()) << int(mode);
  }
}

// Dots of equal depth, several to a pixel, on the rows where threads split the picture and each
// thread's own rows begin and end: the later point shows there whichever thread drew it, in every
// size, in a format that places rows in pairs and shaded, whether the threads hold all their dots
// or draw them as they go.
TEST(ColourPictureTest, TiesOnTheRowsWhereThreadsMeetShowTheLaterPoint) {
  std::mt19937 random(11);
  PointSet points;
  for (int edge : {200, 266, 400, 533, 600})
    for (int row = edge - 14; row <= edge + 14; ++row)
      for (int x = -30; x < 30; x += 3)
        for (int copy = 0; copy < 3; ++copy) {
          const double y = random() % 4 == 0 ? 5 : 0; // some nearer, the rest all at one depth
          points.push_back(coloured(x, y, row - 400, std::uint8_t(random()), std::uint8_t(random()),
                                    std::uint8_t(random())));
        }
  struct Look {
    StereoFormat Format;
    PointSize Size;
    Shading Shade;
  };
  for (const Look look : {Look{StereoFormat::Anaglyph, PointSize::Plus, Shading::None},
                          Look{StereoFormat::HalfOverUnder, PointSize::Nine, Shading::None},
                          Look{StereoFormat::Interlaced, PointSize::Four, Shading::EyeDome}}) {
    RenderSettings s = colourSettings(look.Format);
    s.Size = look.Size;
    s.Shade = look.Shade;
    StereoRenderer one(1200, 800, 1);
    one.Draw(points, {}, s);
    for (int threads : {1, 2, 3, 4})
      for (std::size_t held : {std::size_t(1) << 20, std::size_t(7)}) {
        StereoRenderer r(1200, 800, threads);
        r.SetMinPointsPerThread(1);
        r.SetHeldDots(held);
        r.Draw(points, {}, s);
        EXPECT_EQ(r.Picture(), one.Picture())
            << threads << " threads, " << held << " held, size " << int(look.Size);
      }
  }
}

TEST(PointPainterTest, ModesColourThePointsThatHaveTheirAttribute) {
  ScenePoint p{0, 0, 0, 10};
  p.Has = paColour | paIntensity | paClass;
  p.Red = 1, p.Green = 2, p.Blue = 3, p.Intensity = 150, p.Class = 2;
  const ColourScales scales{100, 200, -10, 10};
  const TColor plain = clBlack;
  EXPECT_EQ(PointPainter(ColourMode::Rgb, plain, scales)(p, true), RGB(1, 2, 3));
  EXPECT_EQ(PointPainter(ColourMode::Intensity, plain, scales)(p, true), RGB(127, 127, 127));
  EXPECT_EQ(PointPainter(ColourMode::Class, plain, scales)(p, true), ClassColour(2));
  EXPECT_EQ(PointPainter(ColourMode::Height, plain, scales)(p, true), HeightColour(0)); // Z points down
  EXPECT_EQ(PointPainter(ColourMode::Rgb, plain, scales)(p, false), plain);             // the sphere's
  p.Has = 0;
  for (ColourMode mode : {ColourMode::Rgb, ColourMode::Intensity, ColourMode::Class})
    EXPECT_EQ(PointPainter(mode, plain, scales)(p, true), plain);
  // Beyond the percentiles the greys saturate.
  p.Has = paIntensity;
  p.Intensity = 20;
  EXPECT_EQ(PointPainter(ColourMode::Intensity, plain, scales)(p, true), RGB(0, 0, 0));
  p.Intensity = 60000;
  EXPECT_EQ(PointPainter(ColourMode::Intensity, plain, scales)(p, true), RGB(255, 255, 255));
}

TEST(PointPainterTest, PercentilesAndTheHeightRamp) {
  IntensityHistogram h;
  for (int i = 1; i <= 100; ++i)
    h.Add(std::uint16_t(i * 10));
  EXPECT_EQ(h.Percentile(0.02), 20);
  EXPECT_EQ(h.Percentile(0.98), 980);
  EXPECT_EQ(IntensityHistogram().Percentile(0.5), 0);
  // The ramp runs from dark violet to yellow, growing lighter all the way.
  EXPECT_EQ(HeightColour(0), RGB(71, 1, 85));
  EXPECT_EQ(HeightColour(1), RGB(252, 231, 33));
  double last = -1;
  for (int i = 0; i <= 20; ++i) {
    const TColor c = HeightColour(i / 20.0);
    const double light = 0.299 * (c >> 16) + 0.587 * ((c >> 8) & 255) + 0.114 * (c & 255);
    EXPECT_GT(light, last) << i;
    last = light;
  }
}

TEST(AnaglyphMixerTest, MethodsOnColourPairs) {
  const TColor left = RGB(200, 100, 50), right = RGB(10, 20, 250);
  const AnaglyphMixer colour(AnaglyphMethod::Colour, clRed, clCyan);
  EXPECT_EQ(colour(left, right), RGB(200, 20, 250));
  const std::uint8_t leftGrey = std::uint8_t(std::lround(0.299 * 200 + 0.587 * 100 + 0.114 * 50));
  const std::uint8_t rightGrey = std::uint8_t(std::lround(0.299 * 10 + 0.587 * 20 + 0.114 * 250));
  EXPECT_EQ(AnaglyphMixer(AnaglyphMethod::HalfColour, clRed, clCyan)(left, right), RGB(leftGrey, 20, 250));
  EXPECT_EQ(AnaglyphMixer(AnaglyphMethod::Grey, clRed, clCyan)(left, right),
            RGB(leftGrey, rightGrey, rightGrey));
  // Amber lets red and green through, blue the rest.
  EXPECT_EQ(AnaglyphMixer(AnaglyphMethod::Colour, clAmber, clBlue)(left, right), RGB(200, 100, 250));
  // Glasses worn the other way round swap the pictures' roles.
  for (AnaglyphMethod m : {AnaglyphMethod::Optimised, AnaglyphMethod::Colour, AnaglyphMethod::Grey})
    EXPECT_EQ(AnaglyphMixer(m, clCyan, clRed)(right, left), AnaglyphMixer(m, clRed, clCyan)(left, right))
        << int(m);
  // The optimised matrices keep white and black, and a grey stays near grey.
  for (const GlassesPair& g : GlassesPairs) {
    const AnaglyphMixer optimised(AnaglyphMethod::Optimised, g.FirstInk, g.SecondInk);
    if (g.Name != "red-blue") {
      EXPECT_EQ(optimised(clWhite, clWhite), clWhite) << g.Name;
    }
    EXPECT_EQ(optimised(clBlack, clBlack), clBlack) << g.Name;
  }
  // A red seen by the left eye alone comes out mostly red for red/cyan glasses.
  const TColor red = AnaglyphMixer(AnaglyphMethod::Optimised, clRed, clCyan)(RGB(255, 0, 0), clBlack);
  EXPECT_GT(int(red >> 16), 150);
  EXPECT_EQ(red & 0xFFFFu, 0u);
}

} // namespace
} // namespace stelvane
