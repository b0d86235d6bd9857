#pragma once

#include "common/ThreadPool.h"
#include "raster/Bitmap.h"
#include "raster/Point.h"
#include "raster/Rect.h"
#include "scene/DepthImages.h"
#include "scene/EyeDomeLighting.h"
#include "scene/InkPlane.h"
#include "scene/PictureCompositor.h"
#include "scene/RenderSettings.h"
#include "scene/Scene.h"
#include "scene/StereoProjection.h"

#include <memory>
#include <vector>

namespace stelvane {

struct ColourPart;
struct CloudOrder;

// The anaglyph renderer: draws both point sets as seen from the red and the cyan eye and merges the
// two images, AND on white and OR on black, into one 24-bit picture. In a colour mode, or in another
// stereo format, each eye's picture is drawn in colour, the nearest point showing at each pixel, and
// the two are combined as the format says. Spreads a draw over a pool of threads made once; a draw
// allocates nothing, except the first one of a colour mode.
class StereoRenderer {
public:
  static constexpr int DefaultWidth = 1200;
  static constexpr int DefaultHeight = 800;
  // A pixel top byte for pictures that a view shows as opaque 32-bit images.
  static constexpr TColor OpaqueTop = 0xFF000000u;

  // Threads: how many share a draw; 0 means one per core, 1 draws on the caller's thread alone.
  // PixelTop is ORed into every pixel of the picture: 0 leaves plain 24-bit colours.
  explicit StereoRenderer(int Width = DefaultWidth, int Height = DefaultHeight, int Threads = 0,
                          TColor PixelTop = 0);
  StereoRenderer(const StereoRenderer&) = delete;
  StereoRenderer& operator=(const StereoRenderer&) = delete;
  ~StereoRenderer();

  // One full draw. Points without a drawable projection are left out, and in line mode the next
  // drawable point starts a new polyline. The picture is Picture() afterwards.
  void Draw(const PointSet& DataPoints, const PointSet& SpherePoints, const RenderSettings& Settings);
  void Draw(const Scene& S, const RenderSettings& Settings);
  // One animation step: TurnScene(S), then Draw(S, Settings), in one pass over the points.
  void Step(Scene& S, const RenderSettings& Settings);

  // Draw and Step that take only an even sample of about SamplePoints of the scene's opened
  // cloud (all its points when it has no more): of the blocks of dots whose boxes may show in
  // the picture, or of whole polylines over the whole cloud when they are drawn as lines, taken
  // in an order that spreads every prefix evenly over them. The other sets are drawn in full.
  // The same sample on every draw of the same view.
  void Draw(const Scene& S, const RenderSettings& Settings, std::size_t SamplePoints);
  void Step(Scene& S, const RenderSettings& Settings, std::size_t SamplePoints);
  // Adds about Points more of the cloud, in the same order and with the same settings, to the
  // picture of the last draw, which must have been of S (its cloud and camera as they are
  // now). Once every point of the sample's blocks is in, the picture is exactly what a full draw
  // of it gives. True then.
  bool Refine(const Scene& S, std::size_t Points);
  // Whether the picture shows every point of the scene it drew that can show.
  bool Complete() const noexcept { return shareTo >= shareEnd; }
  // The points of the opened cloud the last draw or refinement took.
  std::size_t CloudPointsDrawn() const noexcept { return cloudPointsDrawn; }
  // Off: a sample spreads over the whole cloud, however little of it the view shows. On at first.
  void SetSampleInView(bool On) noexcept { sampleInView = On; }

  // The merged picture of the last draw: Width() x Height() pixels of 24-bit colour (with PixelTop
  // in the top byte), white before the first draw; twice as wide or as high in the side-by-side,
  // cross-eyed and over-under formats. It stays unchanged, at the same address, until the draw
  // after next, so a view may show it without copying while the next draw runs.
  const TBitmap& Picture() const noexcept { return classic ? compositor.Front() : formatted[formattedFront]; }
  // The picture under the name of the bitmap that held it before the images were merged in place.
  const TBitmap& RedBitmap() const noexcept { return Picture(); }
  // Rectangles that cover every pixel in which Picture() differs from the picture before it.
  const std::vector<TRect>& ChangedRects() const noexcept {
    return classic ? compositor.Changed() : wholePicture;
  }

  int Width() const noexcept { return width; }
  int Height() const noexcept { return height; }
  int Threads() const noexcept { return pool->Size(); }
  // Changes the number of threads; the pictures stay the same for every number.
  void SetThreads(int Threads);
  // A draw wakes one more thread for every this many dots (at least 1; a point of a polyline counts
  // as several); fewer stay on fewer.
  void SetMinPointsPerThread(std::size_t Points) noexcept { minPointsPerPart = Points > 0 ? Points : 1; }

  // In a colour picture each thread holds up to this many dots (16 bytes each) to draw them band by
  // band, which keeps the depth keys they touch in the processor's cache; then it draws them as
  // they are. A draw whose threads hold all its dots keeps its keys in cache throughout. The
  // picture is the same for every number (at least 1).
  void SetHeldDots(std::size_t Dots) noexcept { heldDots = Dots > 0 ? Dots : 1; }

  // Every core: what Threads = 0 means.
  static int DefaultThreads() noexcept;

private:
  using Pens = EyePens;
  struct Job;

  struct Share;
  struct Sets {
    ScenePoint* Data;
    std::size_t DataCount;
    ScenePoint* Sphere;
    std::size_t SphereCount;
    const CloudPoints* Cloud;
    const CloudCamera* Camera;
  };

  static Sets setsOf(Scene& S) noexcept;
  template <bool Turn> void render(const Sets& In, const RenderSettings& Settings, const Share& Cloud);
  template <bool Turn, typename Sink> void drawPart(const Job& J, int Part, Sink S) noexcept;
  template <typename Sink> void drawCloud(const Job& J, int Part, Sink& S) noexcept;
  template <bool Turn> void drawEyes(const Job& J, const RenderSettings& Settings);
  TBitmap& nextFormatted(int Width, int Height);
  void sample(const Scene& S, const RenderSettings& Settings, std::size_t Points);
  bool chooseInView(const Scene& S, const RenderSettings& Settings);
  CloudOrder orderOf(const CloudPoints& Cloud, bool Lines) const noexcept;
  void keepInk(int Parts);

  int width;
  int height;
  TColor pixelTop;
  std::unique_ptr<ThreadPool> pool;
  std::vector<InkPlane> planes;       // one per thread
  std::vector<ScenePoint> boundaries; // per part of a draw: the point before its first
  PictureCompositor compositor;
  Pens pen;       // where each eye's pen stands, carried from draw to draw
  Pens penBefore; // and where it stood before the last draw of the point sets
  RenderSettings drawn; // the settings of that draw, which a refinement keeps to
  // The pictures of the colour modes and the other stereo formats, double buffered as the
  // compositor's are; classic: the last draw was the ink anaglyph, which the compositor holds.
  bool classic = true;
  TBitmap formatted[2];
  int formattedFront = 0;
  std::vector<TRect> wholePicture;
  std::unique_ptr<DepthImages> depth;    // made by the first colour draw
  std::unique_ptr<EyeDomeLighting> shading; // and by the first shaded one
  std::vector<ColourPart> colourParts;   // per thread
  std::vector<TColor> eyeRows;           // per thread: two rows of each eye's picture
  std::vector<std::uint64_t> bestKeys;   // per thread: one row's winning keys
  std::vector<std::uint32_t> bestValues; // and their paint values
  // Waking a thread costs some microseconds: worth it from a few thousand points on.
  std::size_t minPointsPerPart = 8192;
  // How much of an opened cloud the picture shows: its units (blocks of dots or groups of
  // polylines) at drawing-order positions 0 .. shareTo - 1 of shareEnd.
  std::uint64_t shareTo = 0;
  std::uint64_t shareEnd = 0;
  bool sampleInView = true;
  bool inViewDrawn = false;          // the units are the blocks of inView
  std::vector<std::uint32_t> inView; // the blocks the sampled view may show, in stored order
  std::size_t cloudPointsDrawn = 0;
  // Refining: the picture's ink and depth keys are kept from draw to draw, and grow.
  bool keeping = false;
  bool depthKept = false; // the depth pictures hold keys a kept draw left
  std::unique_ptr<InkPlane> keptInk;
  std::unique_ptr<ColourPart> keptColour;
  std::size_t heldDots = std::size_t(1) << 22;
};

} // namespace stelvane
