// The frame pipeline. Each eye's ink only ever sets a pixel to that eye's colour, and the merge is
// an AND on white and an OR on black, both order-free; so a pixel's final colour depends only on
// which eyes inked it. A draw therefore splits the points into one contiguous part per thread; each
// thread projects its part (turning every point first in an animation step, so a step reads and
// writes each stored point once) and sets two ink bits a pixel in its own small plane, without any
// shared writes. The compositor then ORs the planes tile by tile into the back one of two pictures,
// touching only tiles inked now or in that picture's last frame and clearing the planes on the
// way, and swaps the pictures: the view shows the front one without a copy and repaints only the
// tiles that changed. Polylines that cross a part boundary need only the point before it, and the
// pens carried between draws are found before the parts start, so any split draws the same pixels.
// Dots are projected 64 at a time in vector instructions (ProjectedBatch), exactly as one at a
// time, with the stored points fetched two batches ahead, and a dot inks both eyes' pluses with
// three 64-bit read-modify-writes (InkPlane::Brush::StereoDots). What bounds a draw now is those
// writes, which mostly miss the first-level cache, then the division and roundings, then the stream
// of stored points: four to five nanoseconds a point on one core of the machine this was
// measured on, and on two cores a step also waits on memory, as turning in place reads and writes
// every point.
// Colour pictures take the same passes with another sink: each point raises a depth key at its
// pixels in both eyes' pictures, the largest key (the nearest point, then the later record)
// wins whatever the order. Dots wait in bins by band of rows; then each thread draws the bands
// of its own rows and, as soon as a row's neighbours are in, turns the row's keys into colours
// and places the two eyes' rows as the stereo format says, while they are still in cache (its
// dots' centres in a few rows that it reuses down the picture, where it can); the rows next to
// another thread's follow once every band is in.
// An opened cloud is never written: each part decodes its share of the cloud a batch at a time
// into a copy, placed by the cloud's camera (one 3x3 matrix and an offset that hold its turn, zoom,
// pan and the tilt); points at or behind the eyes' depth are left out. Its points come in units
// (blocks of dots, groups of whole polylines), and a draw may take only a prefix of the units in
// bit-reversed order, an even sample; a refinement keeps the planes (or the depth keys) of the
// picture before and adds the next units, so that once all are in the picture is what one full
// draw gives.
#include "scene/StereoRenderer.h"

#include "common/UsableCores.h"
#include "scene/Animation.h"
#include "scene/BatchProjection.h"
#include "scene/CloudCamera.h"
#include "scene/CloudFilter.h"
#include "scene/CloudOrder.h"
#include "scene/ColourChoice.h"
#include "scene/DepthSink.h"
#include "scene/NearestKeys.h"
#include "scene/PointStyle.h"
#include "scene/PolylinePen.h"
#include "scene/RunsInView.h"
#include "scene/StereoLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace stelvane {

namespace {

// The merged colour of a pixel for each combination of eyes that inked it.
InkPalette paletteFor(const RenderSettings& Settings, TColor Top) {
  const TColor background = Settings.Invert ? clBlack : clWhite;
  auto merge = [&](TColor Red, TColor Cyan) { return (Settings.Invert ? Red | Cyan : Red & Cyan) | Top; };
  return {merge(background, background), merge(Settings.RedInk, background),
          merge(background, Settings.CyanInk), merge(Settings.RedInk, Settings.CyanInk)};
}

bool projectPens(const TiltedView& View, const ScenePoint& P, TPoint& Red, TPoint& Cyan) noexcept {
  StereoPixel px;
  if (!View.Project(P, px))
    return false;
  Red = {px.RedColumn, px.Row};
  Cyan = {px.CyanColumn, px.Row};
  return true;
}

// Draws into the ink planes: two bits a pixel. Dots of another shape than the plus set each
// of their pixels; one eye's ink is the same whichever point lies in front.
struct InkSink {
  static constexpr bool NeedsLooks = false; // dots show no attribute
  InkPlane::Brush Plane;
  const DotShape* Shape = nullptr; // the plus when none
  static constexpr unsigned Red = InkPlane::RedEye, Cyan = InkPlane::CyanEye;

  void Count(const ScenePoint*, std::size_t) const noexcept {}
  InkSink Untilted() const noexcept { return *this; }
  void Dots(const ProjectedBatch& B, int Count, std::size_t, const ScenePoint*, bool) const noexcept {
    if (!Shape) {
      Plane.StereoDots(B.RedColumn, B.CyanColumn, B.Row, B.Drawable, Count);
      return;
    }
    // Far off, a pixel's column or row would not fit once the shape's reach is added.
    const auto far = [](int V) { return V < -(1 << 30) || V > (1 << 30); };
    for (int k = 0; k < Count; ++k)
      if (B.Drawable[k] && !far(B.Row[k]) && !far(B.RedColumn[k]) && !far(B.CyanColumn[k]))
        Shape->ForEachRun([&](int Dy, int From, int To) {
          Plane.Run<Red>(B.RedColumn[k] + From, B.RedColumn[k] + To, B.Row[k] + Dy);
          Plane.Run<Cyan>(B.CyanColumn[k] + From, B.CyanColumn[k] + To, B.Row[k] + Dy);
        });
  }
  void Start(const ScenePoint&, const EyePens& At, std::size_t) const noexcept {
    Plane.Pixel<Red>(At.Red.X, At.Red.Y);
    Plane.Pixel<Cyan>(At.Cyan.X, At.Cyan.Y);
  }
  void Segment(const ScenePoint&, const EyePens& From, const EyePens& To, std::size_t) const noexcept {
    Plane.Line<Red>(From.Red.X, From.Red.Y, To.Red.X, To.Red.Y);
    Plane.Line<Cyan>(From.Cyan.X, From.Cyan.Y, To.Cyan.X, To.Cyan.Y);
  }
  void WideSegment(const ScenePoint&, const WideStereoPixel& From, const WideStereoPixel& To,
                   std::size_t) const noexcept {
    Plane.Line<Red>(From.RedColumn, From.Row, To.RedColumn, To.Row);
    Plane.Line<Cyan>(From.CyanColumn, From.Row, To.CyanColumn, To.Row);
  }
};

} // namespace

// What of an opened cloud a draw takes: drawing-order positions From .. To - 1, of every unit
// or of the blocks chosen for the view (InView); and whether it draws the point sets too (a
// refinement adds cloud points alone).
struct StereoRenderer::Share {
  std::uint64_t From = 0;
  std::uint64_t To = UINT64_MAX;
  bool PointSets = true;
  bool InView = false;
};

struct StereoRenderer::Job {
  struct Set {
    ScenePoint* Points;
    std::size_t Count;
    bool AsLines;
    Pens PenBefore;
    std::size_t Base; // the record number of its first point
  };
  TiltedView View;
  TurnAngle Turn;
  Set Sets[2];
  std::size_t Total;
  int Parts;
  const ScenePoint* Boundaries; // per part: the stored point before its first, where it has one
  // The opened cloud's share of the draw, placed by its camera.
  CloudOrder Order;
  CloudPlacement CloudPlace;
  TiltedView CloudView;
  std::uint64_t From = 0;
  std::uint64_t To = 0;
  const ScenePoint* SpherePoints = nullptr; // also where a refinement does not draw them
  CloudFilter Filter;                       // the cloud's points shown
  DotShape Shape{};                         // of the dots, for the share of the cloud drawn

  std::size_t Start(int Part) const noexcept { return Total * std::size_t(Part) / std::size_t(Parts); }
};

StereoRenderer::StereoRenderer(int Width, int Height, int Threads, TColor PixelTop)
    : width(std::max(Width, 0)), height(std::max(Height, 0)), pixelTop(PixelTop), compositor(width, height) {
  SetThreads(Threads);
}

StereoRenderer::~StereoRenderer() = default;

int StereoRenderer::DefaultThreads() noexcept {
  return UsableCores();
}

void StereoRenderer::SetThreads(int Threads) {
  const int count = Threads > 0 ? Threads : DefaultThreads();
  if (pool && pool->Size() == count)
    return;
  pool.reset();
  pool = std::make_unique<ThreadPool>(count);
  planes.clear();
  planes.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i)
    planes.emplace_back(width, height);
  boundaries.assign(std::size_t(count), ScenePoint{});
  colourParts.clear();
  colourParts.resize(std::size_t(count));
  eyeRows.assign(4 * std::size_t(width) * std::size_t(count), 0);
  bestKeys.assign(std::size_t(width) * std::size_t(count), 0);
  bestValues.assign(std::size_t(width) * std::size_t(count), 0);
}

void StereoRenderer::Draw(const PointSet& DataPoints, const PointSet& SpherePoints,
                          const RenderSettings& Settings) {
  // Without a turn the points are only read.
  render<false>(Sets{const_cast<ScenePoint*>(DataPoints.data()), DataPoints.size(),
                     const_cast<ScenePoint*>(SpherePoints.data()), SpherePoints.size(), nullptr, nullptr},
                Settings, Share{});
}

void StereoRenderer::Draw(const Scene& S, const RenderSettings& Settings) {
  render<false>(setsOf(const_cast<Scene&>(S)), Settings, Share{});
}

void StereoRenderer::Step(Scene& S, const RenderSettings& Settings) {
  if (S.Cloud)
    TurnView(S, StepDegrees);
  render<true>(setsOf(S), Settings, Share{});
}

void StereoRenderer::Draw(const Scene& S, const RenderSettings& Settings, std::size_t SamplePoints) {
  sample(S, Settings, SamplePoints);
  render<false>(setsOf(const_cast<Scene&>(S)), Settings, Share{0, shareTo, true, inViewDrawn});
}

void StereoRenderer::Step(Scene& S, const RenderSettings& Settings, std::size_t SamplePoints) {
  if (S.Cloud)
    TurnView(S, StepDegrees);
  sample(S, Settings, SamplePoints);
  render<true>(setsOf(S), Settings, Share{0, shareTo, true, inViewDrawn});
}

void StereoRenderer::sample(const Scene& S, const RenderSettings& Settings, std::size_t Points) {
  keeping = false;
  shareTo = shareEnd = 0;
  // Polylines keep the whole cloud's order: a block left out would cut the lines through it.
  inViewDrawn = S.Cloud && sampleInView && !Settings.ConnectDots && chooseInView(S, Settings);
  if (S.Cloud)
    shareTo = orderOf(*S.Cloud, Settings.ConnectDots).PositionsFor(Points);
}

CloudOrder StereoRenderer::orderOf(const CloudPoints& Cloud, bool Lines) const noexcept {
  return CloudOrder(Cloud, Lines, inViewDrawn ? &inView : nullptr);
}

// The blocks whose dots may show in either eye's picture; false when all may. A colour draw keeps
// the keys of dots centred up to its border outside the picture.
bool StereoRenderer::chooseInView(const Scene& S, const RenderSettings& Settings) {
  const bool keyed =
      EffectiveColour(Settings.Colour, S.Cloud.get()) != ColourMode::Inks || Settings.Shade != Shading::None;
  int reach = DotShape::MaxReach; // adaptive dots grow as the sample thins
  if (Settings.Size != PointSize::Adaptive) {
    reach = 0;
    ShapeOf(Settings.Size).ForEachRun([&](int Dy, int From, int To) {
      reach = std::max({reach, std::abs(Dy), std::abs(From), std::abs(To)});
    });
  }
  if (keyed)
    reach = std::max(reach, int(DepthImages::Border));
  return !ChooseRunsInView(S.Cloud->Runs(), CloudProjection(S.Camera, Settings, width, height), width, height,
                           reach, inView);
}

bool StereoRenderer::Refine(const Scene& S, std::size_t Points) {
  if (!S.Cloud) // not the scene drawn: nothing of it to add
    shareTo = shareEnd;
  if (Complete())
    return true;
  const RenderSettings settings = drawn;
  const CloudOrder order = orderOf(*S.Cloud, settings.ConnectDots);
  const std::uint64_t to = std::min(shareEnd, shareTo + order.PositionsFor(Points));
  const Pens carried = pen; // the pens a full draw leaves, whatever the refinement draws
  // A picture drawn without keeping its ink is drawn again, kept, with more, from the pens that
  // draw started from; a kept one takes the next units alone. Adaptive dots that shrink as the
  // picture fills in are inked afresh; depth keys keep only dots' centres, whatever their size.
  const bool inked =
      EffectiveColour(settings.Colour, S.Cloud.get()) == ColourMode::Inks && settings.Shade == Shading::None;
  const bool reshaped = settings.Size == PointSize::Adaptive && inked &&
                        AdaptiveSize(order.DrawnFraction(shareTo)) != AdaptiveSize(order.DrawnFraction(to));
  const bool again = !keeping || reshaped;
  if (again)
    pen = penBefore;
  keeping = true;
  render<false>(setsOf(const_cast<Scene&>(S)), settings, Share{again ? 0 : shareTo, to, again, inViewDrawn});
  shareTo = to;
  pen = carried;
  return Complete();
}

// Moves what the threads inked into the kept plane, and puts all that is kept into the first
// thread's plane, from which the picture is composed.
void StereoRenderer::keepInk(int Parts) {
  const std::size_t count = std::size_t(planes[0].Stride() / InkPlane::TileWidth) * std::size_t(height);
  std::uint32_t* const kept = keptInk->Words();
  for (int part = 0; part < Parts; ++part) {
    std::uint32_t* const words = planes[std::size_t(part)].Words();
    for (std::size_t k = 0; k < count; ++k)
      kept[k] |= words[k];
    std::fill_n(words, count, 0u);
  }
  std::copy_n(kept, count, planes[0].Words());
}

// What a draw of S reads; an opened cloud takes the data set's place. With a turn, the point
// sets are turned in place as they are drawn.
StereoRenderer::Sets StereoRenderer::setsOf(Scene& S) noexcept {
  if (S.Cloud)
    return {nullptr, 0, S.SpherePoints.data(), S.SpherePoints.size(), S.Cloud.get(), &S.Camera};
  return {S.DataPoints.data(),
          S.DataPoints.size(),
          S.SpherePoints.data(),
          S.SpherePoints.size(),
          nullptr,
          nullptr};
}

template <bool Turn>
void StereoRenderer::render(const Sets& In, const RenderSettings& Asked, const Share& Cloud) {
  const CloudPoints* const cloud = In.Cloud;
  RenderSettings Settings = Asked;
  Settings.Colour = EffectiveColour(Asked.Colour, cloud);
  const bool sets = Cloud.PointSets;
  ScenePoint* const data = sets ? In.Data : nullptr;
  const std::size_t dataCount = sets ? In.DataCount : 0;
  ScenePoint* const sphere = sets ? In.Sphere : nullptr;
  const std::size_t sphereCount = sets ? In.SphereCount : 0;
  Job job{ViewOf(Settings, width, height),
          Turn ? AnimationStepAngle() : TurnAngle{0, 1},
          {{data, dataCount, Settings.ConnectDots, {}, 0},
           {sphere, sphereCount, !Settings.SphereDots, {}, cloud ? cloud->Size() : dataCount}},
          dataCount + sphereCount,
          1,
          boundaries.data(),
          CloudOrder{},
          CloudPlacement{},
          TiltedView{},
          0,
          0,
          In.Sphere,
          {}};
  if (sets) {
    penBefore = pen;
    drawn = Settings;
  }
  if (cloud) {
    job.Order = CloudOrder(*cloud, Settings.ConnectDots, Cloud.InView ? &inView : nullptr);
    const CloudProjection projection(*In.Camera, Settings, width, height);
    job.CloudPlace = projection.Place;
    job.CloudView = projection.View;
    if (Settings.Filter.Active())
      job.Filter = CloudFilter(*cloud, Settings.Filter);
    job.From = std::min(Cloud.From, job.Order.Positions());
    job.To = std::min(Cloud.To, job.Order.Positions());
    if (Cloud.From == 0) {
      shareEnd = job.Order.Positions();
      shareTo = job.To;
      inViewDrawn = Cloud.InView;
    }
    cloudPointsDrawn = job.Order.PointsIn(job.To - job.From);
  } else if (sets) {
    shareTo = shareEnd = 0;
    cloudPointsDrawn = 0;
  }
  job.Shape = ShapeOf(Settings.Size, job.Order.DrawnFraction(job.To));
  // A point of a polyline costs about as much as this many dots: its line is tens of pixels long.
  constexpr std::size_t LinePointWork = 8;
  std::size_t work = cloud ? job.Order.PointsIn(job.To - job.From) * (Settings.ConnectDots ? LinePointWork : 1) : 0;
  for (const Job::Set& set : job.Sets)
    work += set.AsLines ? set.Count * LinePointWork : set.Count;
  job.Parts = int(std::clamp<std::size_t>(work / minPointsPerPart, 1, std::size_t(pool->Size())));

  // The pen each line set starts from: where the set before left it, which is its last drawable
  // point. An opened cloud is the data set; it is never turned in place.
  auto lastPen = [&](std::size_t Count, const TiltedView& View, auto&& PointAt) {
    for (std::size_t i = Count; i-- > 0;)
      if (const ScenePoint p = PointAt(i); projectPens(View, p, pen.Red, pen.Cyan))
        break;
  };
  for (Job::Set& set : job.Sets) {
    set.PenBefore = pen;
    if (&set == &job.Sets[0] && cloud && Settings.ConnectDots)
      lastPen(cloud->Size(), job.CloudView, [&](std::size_t I) {
        ScenePoint p = cloud->At(I);
        job.CloudPlace.Apply(p);
        return p;
      });
    if (!set.AsLines)
      continue;
    lastPen(set.Count, job.View, [&](std::size_t I) {
      ScenePoint p = set.Points[I];
      if constexpr (Turn)
        TurnPoint(p, job.Turn.Sin, job.Turn.Cos);
      return p;
    });
  }
  // The point before each part's first, read before any thread turns it.
  for (int part = 1; part < job.Parts; ++part) {
    const std::size_t start = job.Start(part);
    const Job::Set& set = start < dataCount ? job.Sets[0] : job.Sets[1];
    const std::size_t index = start < dataCount ? start : start - dataCount;
    if (index > 0 && index < set.Count)
      boundaries[std::size_t(part)] = set.Points[index - 1];
  }

  if (keeping && !keptInk)
    keptInk = std::make_unique<InkPlane>(width, height);
  if (keeping && Cloud.From == 0)
    std::fill_n(keptInk->Words(), std::size_t(keptInk->Stride() / InkPlane::TileWidth) * std::size_t(height), 0u);

  if (Settings.Colour != ColourMode::Inks || Settings.Stereo != StereoFormat::Anaglyph ||
      Settings.Shade != Shading::None) {
    drawEyes<Turn>(job, Settings);
    return;
  }
  classic = true;
  compositor.Begin(paletteFor(Settings, pixelTop));
  auto drawJob = [&](int Part) {
    drawPart<Turn>(job, Part,
                   InkSink{planes[std::size_t(Part)].Draw(), job.Shape.Plus ? nullptr : &job.Shape});
  };
  pool->Run(job.Parts, drawJob);
  if (keeping)
    keepInk(job.Parts);
  // Composing is shared by the threads that drew: they are awake still, where waking another one
  // for a small scene would cost more than it saves.
  const std::span<InkPlane> inked(planes.data(), keeping ? 1 : std::size_t(job.Parts));
  const int rows = compositor.TileRows();
  auto composeJob = [&](int Part) {
    compositor.ComposeRows(inked, rows * Part / job.Parts, rows * (Part + 1) / job.Parts);
  };
  pool->Run(job.Parts, composeJob);
  compositor.Finish();
}

TBitmap& StereoRenderer::nextFormatted(int Width, int Height) {
  TBitmap& next = formatted[1 - formattedFront];
  if (next.Width() != Width || next.Height() != Height)
    next.SetSize(Width, Height);
  wholePicture.assign(1, TRect{0, 0, Width, Height});
  return next;
}

template <bool Turn> void StereoRenderer::drawEyes(const Job& J, const RenderSettings& Settings) {
  const StereoLayout layout(Settings.Stereo, width, height);
  TBitmap& picture = nextFormatted(layout.PictureWidth(), layout.PictureHeight());
  const TColor background = Settings.Invert ? clBlack : clWhite;
  const bool shaded = Settings.Shade != Shading::None;
  const bool inks = Settings.Colour == ColourMode::Inks;
  // What the ink picture shows where both eyes inked: the colour of points without colour. Shaded
  // ink pictures start a shade lighter on white, so that shading has room to darken.
  const TColor plain = shaded && inks && !Settings.Invert
                           ? RGB(128, 128, 128)
                           : paletteFor(Settings, 0)[InkPlane::RedEye | InkPlane::CyanEye];
  // The left eye looks through the first ink's filter and sees the second ink's picture.
  const AnaglyphMixer mixer(Settings.Method, Settings.RedInk, Settings.CyanInk);
  const bool inkMix = inks && Settings.Stereo == StereoFormat::Anaglyph;
  const int threads = pool->Size();
  const int together = layout.RowsTogether();
  // Parts start on whole groups of the rows the layout places together.
  const auto partRow = [&](int Part) {
    return Part == threads ? height : height * Part / threads / together * together;
  };
  if (shaded) {
    if (!shading)
      shading = std::make_unique<EyeDomeLighting>();
    shading->Resize(width, height);
  }
  const auto place = [&](const TColor* const* Lefts, const TColor* const* Rights, int Y) {
    if (together == 2)
      layout.PlacePair(Lefts[0], Rights[0], Lefts[1], Rights[1], Y - 1, picture, pixelTop);
    else if (inkMix)
      MixShadedInks(Lefts[0], Rights[0], picture.ScanLine(Y), width, background, Settings.CyanInk,
                    Settings.RedInk, pixelTop);
    else
      layout.Place(Lefts[0], Rights[0], Y, picture, mixer, pixelTop);
  };
  // The rows of a part waiting to be placed together.
  struct Placing {
    const TColor* Lefts[2];
    const TColor* Rights[2];
  };
  // Row Y of both eyes' pictures made by MakeRows, into the part's rows or, to be shaded, into
  // the whole pictures; placed as it is made when Placed.
  const auto rowOf = [&](int Part, int Y, bool Placed, Placing& Waiting, auto&& MakeRows) {
    TColor* const rows = eyeRows.data() + 4 * std::size_t(width) * std::size_t(Part);
    const int k = Y % together;
    TColor* const left =
        Placed || !shaded ? rows + 2 * std::size_t(width) * std::size_t(k) : shading->Colours(0, Y);
    TColor* const right = Placed || !shaded ? left + width : shading->Colours(1, Y);
    MakeRows(Y, left, right);
    Waiting.Lefts[k] = left, Waiting.Rights[k] = right;
    if (Placed && k == together - 1)
      place(Waiting.Lefts, Waiting.Rights, Y);
  };
  // Each row of a part, as rowOf makes it.
  auto rowsOf = [&](int Part, bool Placed, auto&& MakeRows) {
    Placing waiting;
    for (int y = partRow(Part), end = partRow(Part + 1); y < end; ++y)
      rowOf(Part, y, Placed, waiting, MakeRows);
  };

  if (inks && !shaded) {
    auto inkJob = [&](int Part) {
      drawPart<Turn>(J, Part, InkSink{planes[std::size_t(Part)].Draw(), J.Shape.Plus ? nullptr : &J.Shape});
    };
    pool->Run(J.Parts, inkJob);
    if (keeping)
      keepInk(J.Parts);
    const std::span<InkPlane> inked(planes.data(), keeping ? 1 : std::size_t(J.Parts));
    const int words = int(inked[0].Stride() / InkPlane::TileWidth);
    auto rowJob = [&](int Part) {
      rowsOf(Part, true, [&](int Y, TColor* Left, TColor* Right) {
        for (int w = 0; w < words; ++w) {
          std::uint32_t v = 0;
          for (InkPlane& plane : inked) {
            std::uint32_t& word = plane.Words()[std::ptrdiff_t(Y) * words + w];
            v |= word;
            word = 0;
          }
          for (int k = 0, x = w * InkPlane::TileWidth; k < InkPlane::TileWidth && x < width;
               ++k, ++x, v >>= 2) {
            Left[x] = v & InkPlane::CyanEye ? plain : background;
            Right[x] = v & InkPlane::RedEye ? plain : background;
          }
        }
      });
    };
    pool->Run(threads, rowJob);
  } else {
    if (!depth)
      depth = std::make_unique<DepthImages>(width, height);
    // A kept picture's keys stay until a draw starts afresh.
    const bool fresh = J.From == 0;
    if (depthKept && fresh) {
      depth->Clear();
      depthKept = false;
    }
    if (keeping) {
      if (!keptColour)
        keptColour = std::make_unique<ColourPart>();
      if (fresh)
        keptColour->Reset(Settings.Colour, height, false);
      depthKept = true;
    }
    // Dots wait in bins unless the picture is too wide for their places. When the threads can
    // hold every dot of the draw, and no keys are kept for the next, each thread's centres go
    // into rings of rows that stay in cache, but for the rows next to another thread's.
    const bool binned = width <= SplatBins::MaxWidth;
    const std::size_t dots = J.Total + (J.Order.Cloud ? J.Order.PointsIn(J.To - J.From) : 0);
    const bool ringed = binned && !keeping && dots <= heldDots * std::size_t(J.Parts);
    if (ringed)
      depth->MakeRings(threads);
    for (ColourPart& part : colourParts)
      part.Reset(Settings.Colour, height, binned);
    auto drawJob = [&]<bool Shared>(int Part) {
      drawPart<Turn>(J, Part,
                     DepthSink<Shared>{depth->Draw<Shared>(), J.View.View.ScreenDistance, J.View.Sin,
                                       J.View.Cos, Settings.Colour, &colourParts[std::size_t(Part)], binned,
                                       ringed ? std::numeric_limits<std::size_t>::max() : heldDots, width,
                                       height});
      if (binned)
        colourParts[std::size_t(Part)].Bins.Seal();
    };
    auto sharedJob = [&](int Part) { drawJob.template operator()<true>(Part); };
    auto aloneJob = [&](int Part) { drawJob.template operator()<false>(Part); };
    if (J.Parts > 1)
      pool->Run(J.Parts, sharedJob);
    else
      pool->Run(1, aloneJob);

    const std::span<ColourPart> parts(colourParts.data(), std::size_t(J.Parts));
    // A kept picture's scales are those of every point it holds.
    ColourPart& all = keeping ? *keptColour : parts[0];
    for (const ColourPart& part : keeping ? parts : parts.subspan(1)) {
      all.Top = std::min(all.Top, part.Top);
      all.Bottom = std::max(all.Bottom, part.Bottom);
      all.DrewRows(part.FirstRow, part.LastRow);
      all.Lines = all.Lines || part.Lines;
      if (all.Intensities)
        all.Intensities->Merge(*part.Intensities);
    }
    ColourScales scales;
    if (all.Top <= all.Bottom)
      scales.Top = all.Top, scales.Bottom = all.Bottom;
    if (all.Intensities)
      scales.IntensityLow = all.Intensities->Percentile(0.02),
      scales.IntensityHigh = all.Intensities->Percentile(0.98);
    // Blocks a view leaves out count for the scales as in a full draw, which counts every point.
    if (J.Order.Chosen) {
      const ColourScales& whole = J.Order.Cloud->Runs().Scales();
      scales.Top = whole.Top, scales.Bottom = whole.Bottom;
      if (all.Intensities)
        scales.IntensityLow = whole.IntensityLow, scales.IntensityHigh = whole.IntensityHigh;
    }
    const PointPainter painter(Settings.Colour, plain, scales);
    // Records count the data set (or the opened cloud in its place), then the sphere set. A
    // refinement draws no point set, yet keys of the earlier draw name their points.
    const CloudPoints* const cloud = J.Order.Cloud;
    const ScenePoint* const data = J.Sets[0].Points;
    const ScenePoint* const sphere = J.SpherePoints;
    const std::size_t dataCount = J.Sets[1].Base;
    auto whereOf = [&](std::size_t Record) -> const void* {
      return Record >= dataCount ? static_cast<const void*>(sphere + (Record - dataCount))
             : cloud             ? cloud->Where(Record)
                                 : static_cast<const void*>(data + Record);
    };
    auto pointOf = [&](std::size_t Record) {
      return Record >= dataCount ? sphere[Record - dataCount] : cloud ? cloud->At(Record) : data[Record];
    };
    constexpr int Border = DepthImages::Border;
    static_assert(DotShape::MaxReach <= Border);
    static_assert(NearestKeys::UnknownValue == DepthImages::UnknownValue);
    using CentreRow = DepthImages::CentreRow;
    // Each thread draws the bands of its own rows and makes each row as soon as the centre rows
    // it needs are in, while they are still in the processor's cache; a band's dots write only
    // their centres, which lie in the band, so no two threads share a pixel. The rows near a
    // thread's edges need another's centres too, and wait for all the bands.
    constexpr int BandRows = SplatBins::BandRows;
    const int bandCount = binned ? int(parts[0].Bins.Bands()) : 0;
    const auto firstBand = [&](int Part) {
      return Part == 0         ? 0
             : Part == threads ? bandCount
                               : std::clamp((partRow(Part) + Border) / BandRows, 0, bandCount);
    };
    // The first centre row that part Part draws (without bins, all are drawn already).
    const auto drawnTop = [&](int Part) {
      if (binned)
        return SplatBins::BandTop(std::size_t(firstBand(Part)));
      return Part == 0 ? -Border : Part == threads ? height + Border : partRow(Part);
    };
    struct Rows {
      int From;
      int To;
    };
    // The rows a part makes as it draws: those whose centre rows all lie in its own bands, in
    // whole groups of the rows placed together.
    const auto innerRows = [&](int Part) {
      const int from = partRow(Part), to = partRow(Part + 1);
      if (!binned)
        return Rows{from, to};
      const int first =
          std::min(to, (std::max(from, drawnTop(Part) + Border) + together - 1) / together * together);
      const int last = std::min(to, drawnTop(Part + 1) - Border) / together * together;
      return Rows{first, std::max(first, last)};
    };
    // Where centre row Y of Eye's picture lies while thread Part draws.
    const auto centreRow = [&](int Part, int Eye, int Y) -> CentreRow {
      if (ringed) {
        const Rows inner = innerRows(Part);
        if (Y >= inner.From + Border && Y < inner.To - Border)
          return depth->RingRow(Part, Eye, Y);
      }
      return depth->Centres(Eye, Y);
    };
    // Only a draw with lines, or keys kept from one, holds line keys: else they are all 0.
    const bool lineKeys = all.Lines;
    // The largest of a row's line keys and the centre keys of the dots whose shape covers each
    // pixel: the plus by heart, other shapes run by run. The line keys are cleared here, the
    // centre keys once no row needs them.
    // Without lines and kept keys, every centre key a ringed draw wins by has its value.
    const bool valuesKnown = ringed && !lineKeys;
    auto bestKeysOf = [&](int Part, int Eye, int Y, std::uint64_t* Best, std::uint32_t* BestValue) {
      std::uint64_t* const lines = depth->Row(Eye, Y);
      if (J.Shape.Plus) {
        const CentreRow above = centreRow(Part, Eye, Y - 1), at = centreRow(Part, Eye, Y),
                        below = centreRow(Part, Eye, Y + 1);
        NearestKeys::OfPlus(lineKeys ? lines : nullptr, above.Keys + Border, above.Values + Border,
                            at.Keys + Border, at.Values + Border, below.Keys + Border, below.Values + Border,
                            Best, BestValue, width);
      } else {
        for (int x = 0; x < width; ++x) {
          Best[x] = lineKeys ? lines[x] : 0;
          BestValue[x] = DepthImages::UnknownValue;
        }
        J.Shape.ForEachRun([&](int Dy, int From, int To) {
          const CentreRow centres = centreRow(Part, Eye, Y - Dy);
          NearestKeys::RaiseByRun(centres.Keys + Border, centres.Values + Border, From, To, Best, BestValue,
                                  width);
        });
      }
      if (lineKeys && !keeping)
        std::fill_n(lines, width, 0);
      if (!valuesKnown)
        for (int x = 0; x < width; ++x)
          if (Best[x] != 0 && BestValue[x] == DepthImages::UnknownValue)
            __builtin_prefetch(whereOf(DepthImages::Record(Best[x])));
    };
    // A row's keys to colours. Pixels without a kept value need their point, fetched ahead since
    // points lie anywhere.
    auto colours = [&](int Part, int Eye, int Y, std::uint64_t* Best, std::uint32_t* BestValue, TColor* Out) {
      bestKeysOf(Part, Eye, Y, Best, BestValue);
      for (int x = 0; x < width; ++x) {
        const std::uint64_t key = Best[x];
        if (key == 0)
          Out[x] = background;
        else if (BestValue[x] != DepthImages::UnknownValue)
          Out[x] = painter.OfValue(BestValue[x]);
        else if (const std::size_t record = DepthImages::Record(key); record < dataCount)
          Out[x] = painter(pointOf(record), true);
        else
          Out[x] = painter(pointOf(record), false);
      }
    };
    // Centre keys lie only on rows some dot drew on, all inside the rows drawn.
    const auto clearCentres = [&](int Part, int Y) {
      if (keeping || Y < all.FirstRow || Y > all.LastRow || Y < -Border || Y >= height + Border)
        return;
      for (int eye : {DepthImages::RedEye, DepthImages::CyanEye})
        depth->ClearCentres(centreRow(Part, eye, Y));
    };
    const int firstRow = std::max(all.FirstRow, 0), lastRow = std::min(all.LastRow, height - 1);
    constexpr int Reach = EyeDomeLighting::Distance;
    const float strength = float(Settings.ShadingStrength);
    const auto shadeInto = [&](int Y, TColor* Left, TColor* Right) {
      if (Y < firstRow || Y > lastRow) {
        std::fill_n(Left, width, background);
        std::fill_n(Right, width, background);
        return;
      }
      shading->ShadeRow(0, Y, strength, Left, firstRow, lastRow);
      shading->ShadeRow(1, Y, strength, Right, firstRow, lastRow);
    };
    // Row Y of both eyes from the keys, placed at once unless it is to be shaded.
    const auto makeRow = [&](int Part, int Y, Placing& Waiting) {
      std::uint64_t* const best = bestKeys.data() + std::size_t(width) * std::size_t(Part);
      std::uint32_t* const bestValue = bestValues.data() + std::size_t(width) * std::size_t(Part);
      rowOf(Part, Y, !shaded, Waiting, [&](int Y, TColor* Left, TColor* Right) {
        if (Y < firstRow || Y > lastRow) { // nothing was drawn here: the keys are all 0
          if (!shaded) {
            std::fill_n(Left, width, background);
            std::fill_n(Right, width, background);
          }
          return;
        }
        colours(Part, DepthImages::CyanEye, Y, best, bestValue, Left);
        if (shaded)
          EyeDomeLighting::DepthsOfKeys(best, shading->Depths(0, Y), width);
        colours(Part, DepthImages::RedEye, Y, best, bestValue, Right);
        if (shaded)
          EyeDomeLighting::DepthsOfKeys(best, shading->Depths(1, Y), width);
      });
    };

    auto drawRowsJob = [&](int Part) {
      const Rows inner = innerRows(Part);
      Placing waiting, shadedWaiting;
      int y = inner.From;
      const auto rowsUpTo = [&](int End) {
        for (; y < End; ++y) {
          makeRow(Part, y, waiting);
          // Centre row y - Border served rows y - 2 Border to y: all made here, all done.
          if (y - 2 * Border >= inner.From)
            clearCentres(Part, y - Border);
          if (shaded && y - 2 * Reach >= inner.From)
            rowOf(Part, y - Reach, true, shadedWaiting, shadeInto);
        }
      };
      for (int band = firstBand(Part), end = firstBand(Part + 1); band < end; ++band) {
        CentreRow rows[2][BandRows];
        for (int eye : {DepthImages::RedEye, DepthImages::CyanEye})
          for (int r = 0, top = SplatBins::BandTop(std::size_t(band)); r < BandRows; ++r)
            rows[eye][r] =
                top + r < height + Border ? centreRow(Part, eye, top + r) : CentreRow{nullptr, nullptr};
        for (const ColourPart& part : parts)
          DrawSplats(part.Bins, std::size_t(band), rows, width);
        rowsUpTo(std::min(inner.To,
                          std::max(inner.From, (band + 1) * BandRows - 2 * Border) / together * together));
      }
      rowsUpTo(inner.To);
    };
    pool->Run(threads, drawRowsJob);
    auto edgeRowsJob = [&](int Part) {
      const Rows inner = innerRows(Part);
      Placing waiting;
      for (int y = partRow(Part); y < inner.From; ++y)
        makeRow(Part, y, waiting);
      for (int y = inner.To; y < partRow(Part + 1); ++y)
        makeRow(Part, y, waiting);
    };
    pool->Run(threads, edgeRowsJob);
    // The centre rows that served rows of two parts, or rows made at the edges.
    for (int part = 0; part < threads; ++part) {
      const Rows inner = innerRows(part);
      const int top = drawnTop(part), end = drawnTop(part + 1);
      const int clearedFrom = inner.From + Border, clearedTo = std::max(clearedFrom, inner.To - Border);
      for (int c = top; c < std::min(clearedFrom, end); ++c)
        clearCentres(part, c);
      for (int c = std::max(clearedTo, top); c < end; ++c)
        clearCentres(part, c);
    }
    if (shaded) {
      // The rows within Reach of the rows made at the edges, in order, so that rows placed
      // together meet.
      auto edgeJob = [&](int Part) {
        const Rows inner = innerRows(Part);
        const int shadedFrom = inner.From + Reach, shadedTo = std::max(shadedFrom, inner.To - Reach);
        Placing waiting;
        for (int y = partRow(Part), end = partRow(Part + 1); y < end; ++y)
          if (y < shadedFrom || y >= shadedTo)
            rowOf(Part, y, true, waiting, shadeInto);
      };
      pool->Run(threads, edgeJob);
    }
  }
  formattedFront = 1 - formattedFront;
  classic = false;
}

template <bool Turn, typename Sink> void StereoRenderer::drawPart(const Job& J, int Part, Sink S) noexcept {
  if (J.To > J.From)
    drawCloud(J, Part, S);
  // Locals, not members: the stores of the loops below leave them in registers.
  const TiltedView view = J.View;
  const TurnAngle turn = J.Turn;
  ProjectedBatch batch{};
  const std::size_t begin = J.Start(Part), end = J.Start(Part + 1);
  std::size_t offset = 0;
  for (const Job::Set& set : J.Sets) {
    const std::size_t first = offset;
    offset += set.Count;
    if (end <= first || begin >= offset)
      continue;
    const bool counted = &set == &J.Sets[0]; // the data set's: the colour scales are its alone
    const std::size_t lo = std::max(begin, first) - first, hi = std::min(end, offset) - first;
    ScenePoint* const points = set.Points;
    if (!set.AsLines) {
      for (std::size_t i = lo; i < hi; i += ProjectedBatch::Size) {
        const int count = int(std::min<std::size_t>(ProjectedBatch::Size, hi - i));
        batch.Gather<Turn>(points + i, count, turn);
        batch.Project(view);
        if (counted)
          S.Count(points + i, std::size_t(count));
        S.Dots(batch, count, set.Base + i, points + i, counted);
      }
      continue;
    }
    if (counted)
      S.Count(points + lo, hi - lo);
    PolylinePen pen(set.PenBefore, true); // a set's first point continues from the carried pen
    if (lo > 0) {
      ScenePoint before = J.Boundaries[Part];
      if constexpr (Turn)
        TurnPoint(before, turn.Sin, turn.Cos);
      pen = PolylinePen(view, before);
    }
    for (std::size_t i = lo; i < hi; ++i) {
      ScenePoint& p = points[i];
      if constexpr (Turn)
        TurnPoint(p, turn.Sin, turn.Cos);
      pen.Draw(view, p, set.Base + i, S);
    }
  }
}

// This part's share of the opened cloud's units: each decoded a batch at a time into a copy,
// which alone is placed by the camera.
template <typename Sink> void StereoRenderer::drawCloud(const Job& J, int Part, Sink& S) noexcept {
  const TiltedView view = J.CloudView;
  const CloudPlacement place = J.CloudPlace;
  Sink sink = S.Untilted(); // the placement holds the tilt
  const CloudPoints& cloud = *J.Order.Cloud;
  const CloudFilter& filter = J.Filter;
  const bool filtered = filter.Active();
  const bool all = J.From == 0 && J.To == J.Order.Positions();
  const std::uint64_t first = all ? 0 : J.From, span = all ? J.Order.Units : J.To - J.From;
  const std::uint64_t from = first + span * std::uint64_t(Part) / std::uint64_t(J.Parts);
  const std::uint64_t to = first + span * std::uint64_t(Part + 1) / std::uint64_t(J.Parts);
  alignas(64) ScenePoint points[ProjectedBatch::Size];
  ProjectedBatch batch{};
  for (std::uint64_t position = from; position < to; ++position) {
    std::size_t begin = 0, end = 0;
    if (!J.Order.Unit(position, begin, end, all))
      continue;
    PolylinePen pen; // every unit starts with a pen-up point
    for (std::size_t i = begin; i < end; i += ProjectedBatch::Size) {
      const int count = int(std::min<std::size_t>(ProjectedBatch::Size, end - i));
      if (!Sink::NeedsLooks && !J.Order.Lines) {
        // Straight into the batch's columns, placed there.
        cloud.Coordinates(i, std::size_t(count), batch.X, batch.Y, batch.Z);
        batch.ProjectPlaced(view, place);
        sink.Dots(batch, filtered ? filter.KeepShown(i, count, batch) : count, i, nullptr, true);
        continue;
      }
      cloud.Fill(i, std::size_t(count), points);
      sink.Count(points, std::size_t(count));
      if (!J.Order.Lines) {
        batch.Gather<false>(points, count, TurnAngle{0, 1});
        batch.ProjectPlaced(view, place);
        if (filtered)
          filter.Hide(i, count, batch.Drawable);
        sink.Dots(batch, count, i, points, true);
        continue;
      }
      for (int k = 0; k < count; ++k) {
        if (filtered && !filter.Shows(i + std::size_t(k))) {
          pen = PolylinePen(); // a hidden point breaks its polyline, as one without a place does
          continue;
        }
        place.Apply(points[k]);
        pen.Draw(view, points[k], i + std::size_t(k), sink);
      }
    }
  }
}

} // namespace stelvane
