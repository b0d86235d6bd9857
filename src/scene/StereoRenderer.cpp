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
// time. What bounds a draw now is the work per point: one division, three roundings and
// six read-modify-writes of ink: about ten nanoseconds a point on one core of the machine this was
// measured on, about five times what reading and writing every stored point once costs there.
#include "scene/StereoRenderer.h"

#include "scene/Animation.h"
#include "scene/BatchProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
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

} // namespace

struct StereoRenderer::Job {
  struct Set {
    ScenePoint* Points;
    std::size_t Count;
    bool AsLines;
    Pens PenBefore;
  };
  TiltedView View;
  TurnAngle Turn;
  Set Sets[2];
  std::size_t Total;
  int Parts;
  const ScenePoint* Boundaries; // per part: the stored point before its first, where it has one

  std::size_t Start(int Part) const noexcept { return Total * std::size_t(Part) / std::size_t(Parts); }
};

StereoRenderer::StereoRenderer(int Width, int Height, int Threads, TColor PixelTop)
    : width(std::max(Width, 0)), height(std::max(Height, 0)), pixelTop(PixelTop), compositor(width, height) {
  SetThreads(Threads);
}

StereoRenderer::~StereoRenderer() = default;

int StereoRenderer::DefaultThreads() noexcept {
  return int(std::max(1u, std::thread::hardware_concurrency()));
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
}

void StereoRenderer::Draw(const PointSet& DataPoints, const PointSet& SpherePoints,
                          const RenderSettings& Settings) {
  // Without a turn the points are only read.
  render<false>(const_cast<ScenePoint*>(DataPoints.data()), DataPoints.size(),
                const_cast<ScenePoint*>(SpherePoints.data()), SpherePoints.size(), Settings);
}

void StereoRenderer::Step(Scene& S, const RenderSettings& Settings) {
  render<true>(S.DataPoints.data(), S.DataPoints.size(), S.SpherePoints.data(), S.SpherePoints.size(),
               Settings);
}

namespace {

bool projectPens(const TiltedView& View, const ScenePoint& P, TPoint& Red, TPoint& Cyan) noexcept {
  StereoPixel px;
  if (!View.Project(P, px))
    return false;
  Red = {px.RedColumn, px.Row};
  Cyan = {px.CyanColumn, px.Row};
  return true;
}

} // namespace

template <bool Turn>
void StereoRenderer::render(ScenePoint* Data, std::size_t DataCount, ScenePoint* Sphere,
                            std::size_t SphereCount, const RenderSettings& Settings) {
  const double t = Settings.Tilt * std::numbers::pi / 180;
  const ViewGeometry geometry{Settings.EyeSpacing / 2, Settings.ScreenDistance, width / 2, height / 2,
                              Settings.Zoom};
  Job job{TiltedView{geometry, std::sin(t), std::cos(t)},
          Turn ? AnimationStepAngle() : TurnAngle{0, 1},
          {{Data, DataCount, Settings.ConnectDots, {}}, {Sphere, SphereCount, !Settings.SphereDots, {}}},
          DataCount + SphereCount,
          1,
          boundaries.data()};
  // A point of a polyline costs about as much as this many dots: its line is tens of pixels long.
  constexpr std::size_t LinePointWork = 8;
  std::size_t work = 0;
  for (const Job::Set& set : job.Sets)
    work += set.AsLines ? set.Count * LinePointWork : set.Count;
  job.Parts = int(std::clamp<std::size_t>(work / minPointsPerPart, 1, std::size_t(pool->Size())));

  // The pen each line set starts from: where the set before left it, which is its last drawable point.
  for (Job::Set& set : job.Sets) {
    set.PenBefore = pen;
    if (!set.AsLines)
      continue;
    for (std::size_t i = set.Count; i-- > 0;) {
      ScenePoint p = set.Points[i];
      if constexpr (Turn)
        TurnPoint(p, job.Turn.Sin, job.Turn.Cos);
      if (projectPens(job.View, p, pen.Red, pen.Cyan))
        break;
    }
  }
  // The point before each part's first, read before any thread turns it.
  for (int part = 1; part < job.Parts; ++part) {
    const std::size_t start = job.Start(part);
    const Job::Set& set = start < DataCount ? job.Sets[0] : job.Sets[1];
    const std::size_t index = start < DataCount ? start : start - DataCount;
    if (index > 0 && index < set.Count)
      boundaries[std::size_t(part)] = set.Points[index - 1];
  }

  compositor.Begin(paletteFor(Settings, pixelTop));
  auto drawJob = [&](int Part) { drawPart<Turn>(job, Part); };
  pool->Run(job.Parts, drawJob);
  // Composing is shared by the threads that drew: they are awake still, where waking another one
  // for a small scene would cost more than it saves.
  const std::span<InkPlane> inked(planes.data(), std::size_t(job.Parts));
  const int rows = compositor.TileRows();
  auto composeJob = [&](int Part) {
    compositor.ComposeRows(inked, rows * Part / job.Parts, rows * (Part + 1) / job.Parts);
  };
  pool->Run(job.Parts, composeJob);
  compositor.Finish();
}

template <bool Turn> void StereoRenderer::drawPart(const Job& J, int Part) noexcept {
  // Locals, not members: the ink stores of the loops below leave them in registers.
  const InkPlane::Brush plane = planes[std::size_t(Part)].Draw();
  const TiltedView view = J.View;
  const TurnAngle turn = J.Turn;
  constexpr unsigned Red = InkPlane::RedEye, Cyan = InkPlane::CyanEye;
  ProjectedBatch batch{};
  const std::size_t begin = J.Start(Part), end = J.Start(Part + 1);
  std::size_t offset = 0;
  for (const Job::Set& set : J.Sets) {
    const std::size_t first = offset;
    offset += set.Count;
    if (end <= first || begin >= offset)
      continue;
    const std::size_t lo = std::max(begin, first) - first, hi = std::min(end, offset) - first;
    ScenePoint* const points = set.Points;
    if (!set.AsLines) {
      for (std::size_t i = lo; i < hi; i += ProjectedBatch::Size) {
        const int count = int(std::min<std::size_t>(ProjectedBatch::Size, hi - i));
        batch.Gather<Turn>(points + i, count, turn);
        batch.Project(view);
        for (int k = 0; k < count; ++k)
          if (batch.Drawable[k])
            plane.StereoDot(batch.RedColumn[k], batch.CyanColumn[k], batch.Row[k]);
      }
      continue;
    }
    Pens prev = set.PenBefore;
    bool prevDrawable = true; // a set's first point continues from the carried pen
    if (lo > 0) {
      ScenePoint before = J.Boundaries[Part];
      if constexpr (Turn)
        TurnPoint(before, turn.Sin, turn.Cos);
      prevDrawable = projectPens(view, before, prev.Red, prev.Cyan);
    }
    for (std::size_t i = lo; i < hi; ++i) {
      ScenePoint& p = points[i];
      if constexpr (Turn)
        TurnPoint(p, turn.Sin, turn.Cos);
      Pens at;
      if (!projectPens(view, p, at.Red, at.Cyan)) {
        prevDrawable = false; // the next drawable point starts a polyline
        continue;
      }
      if (p.PenUp || !prevDrawable) {
        plane.Pixel<Red>(at.Red.X, at.Red.Y);
        plane.Pixel<Cyan>(at.Cyan.X, at.Cyan.Y);
      } else {
        plane.Line<Red>(prev.Red.X, prev.Red.Y, at.Red.X, at.Red.Y);
        plane.Line<Cyan>(prev.Cyan.X, prev.Cyan.Y, at.Cyan.X, at.Cyan.Y);
      }
      prev = at;
      prevDrawable = true;
    }
  }
}

} // namespace stelvane
