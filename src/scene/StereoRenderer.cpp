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
// wins whatever the order, and a second pass turns the keys of each row into colours and places
// the two eyes' rows as the stereo format says.
#include "scene/StereoRenderer.h"

#include "scene/Animation.h"
#include "scene/BatchProjection.h"
#include "scene/DepthSink.h"
#include "scene/StereoLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

bool projectPens(const TiltedView& View, const ScenePoint& P, TPoint& Red, TPoint& Cyan) noexcept {
  StereoPixel px;
  if (!View.Project(P, px))
    return false;
  Red = {px.RedColumn, px.Row};
  Cyan = {px.CyanColumn, px.Row};
  return true;
}

// Draws into the ink planes: two bits a pixel.
struct InkSink {
  InkPlane::Brush Plane;
  static constexpr unsigned Red = InkPlane::RedEye, Cyan = InkPlane::CyanEye;

  void Count(const ScenePoint*, std::size_t) const noexcept {}
  void Dots(const ProjectedBatch& B, int Count, std::size_t, const ScenePoint*, bool) const noexcept {
    Plane.StereoDots(B.RedColumn, B.CyanColumn, B.Row, B.Drawable, Count);
  }
  void Start(const ScenePoint&, const EyePens& At, std::size_t) const noexcept {
    Plane.Pixel<Red>(At.Red.X, At.Red.Y);
    Plane.Pixel<Cyan>(At.Cyan.X, At.Cyan.Y);
  }
  void Segment(const ScenePoint&, const EyePens& From, const EyePens& To, std::size_t) const noexcept {
    Plane.Line<Red>(From.Red.X, From.Red.Y, To.Red.X, To.Red.Y);
    Plane.Line<Cyan>(From.Cyan.X, From.Cyan.Y, To.Cyan.X, To.Cyan.Y);
  }
};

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
  colourParts.clear();
  colourParts.resize(std::size_t(count));
  eyeRows.assign(2 * std::size_t(width) * std::size_t(count), 0);
  bestKeys.assign(std::size_t(width) * std::size_t(count), 0);
  bestValues.assign(std::size_t(width) * std::size_t(count), 0);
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

  if (Settings.Colour != ColourMode::Inks || Settings.Stereo != StereoFormat::Anaglyph) {
    drawEyes<Turn>(job, Settings);
    return;
  }
  classic = true;
  compositor.Begin(paletteFor(Settings, pixelTop));
  auto drawJob = [&](int Part) { drawPart<Turn>(job, Part, InkSink{planes[std::size_t(Part)].Draw()}); };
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
  // What the ink picture shows where both eyes inked: the colour of points without colour.
  const TColor plain = paletteFor(Settings, 0)[InkPlane::RedEye | InkPlane::CyanEye];
  // The left eye looks through the first ink's filter and sees the second ink's picture.
  const AnaglyphMixer mixer(Settings.Method, Settings.RedInk, Settings.CyanInk);
  const int threads = pool->Size();
  auto rowsOf = [&](int Part, auto&& MakeRows) {
    TColor* const left = eyeRows.data() + 2 * std::size_t(width) * std::size_t(Part);
    TColor* const right = left + width;
    for (int y = height * Part / threads, end = height * (Part + 1) / threads; y < end; ++y) {
      MakeRows(y, left, right);
      layout.Place(left, right, y, picture, mixer, pixelTop);
    }
  };

  if (Settings.Colour == ColourMode::Inks) {
    auto inkJob = [&](int Part) { drawPart<Turn>(J, Part, InkSink{planes[std::size_t(Part)].Draw()}); };
    pool->Run(J.Parts, inkJob);
    const std::span<InkPlane> inked(planes.data(), std::size_t(J.Parts));
    const int words = int(inked[0].Stride() / InkPlane::TileWidth);
    auto rowJob = [&](int Part) {
      rowsOf(Part, [&](int Y, TColor* Left, TColor* Right) {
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
    // Dots wait in bins unless the picture is too large for their 16-bit places.
    const bool binned = width <= 32000 && height <= 32000;
    for (ColourPart& part : colourParts)
      part.Reset(Settings.Colour, height, binned);
    auto drawJob = [&]<bool Shared>(int Part) {
      drawPart<Turn>(J, Part,
                     DepthSink<Shared>{depth->Draw<Shared>(), J.View.View.ScreenDistance, J.View.Sin,
                                       J.View.Cos, Settings.Colour, &colourParts[std::size_t(Part)], binned,
                                       heldDots, width, height});
    };
    auto sharedJob = [&](int Part) { drawJob.template operator()<true>(Part); };
    auto aloneJob = [&](int Part) { drawJob.template operator()<false>(Part); };
    if (J.Parts > 1)
      pool->Run(J.Parts, sharedJob);
    else
      pool->Run(1, aloneJob);

    const std::span<ColourPart> parts(colourParts.data(), std::size_t(J.Parts));
    if (binned) {
      // The bins band by band: a dot writes only its centre, which lies in its own band, so the
      // threads that draw different bands share no pixel and need no atomic writes.
      const int bands = int(parts[0].Bins.Bands());
      auto bandJob = [&](int Part) {
        const DepthImages::Brush<false> images = depth->Draw<false>();
        for (int band = bands * Part / threads, end = bands * (Part + 1) / threads; band < end; ++band)
          for (const ColourPart& part : parts)
            DrawSplats(part.Bins.Band(std::size_t(band)), images);
      };
      pool->Run(threads, bandJob);
    }

    ColourPart& all = parts[0];
    for (const ColourPart& part : parts.subspan(1)) {
      all.Top = std::min(all.Top, part.Top);
      all.Bottom = std::max(all.Bottom, part.Bottom);
      all.DrewRows(part.FirstRow, part.LastRow);
      if (all.Intensities)
        all.Intensities->Merge(*part.Intensities);
    }
    ColourScales scales;
    if (all.Top <= all.Bottom)
      scales.Top = all.Top, scales.Bottom = all.Bottom;
    if (all.Intensities)
      scales.IntensityLow = all.Intensities->Percentile(0.02),
      scales.IntensityHigh = all.Intensities->Percentile(0.98);
    const PointPainter painter(Settings.Colour, plain, scales);
    const ScenePoint* const data = J.Sets[0].Points;
    const ScenePoint* const sphere = J.Sets[1].Points;
    const std::size_t dataCount = J.Sets[0].Count;
    auto pointOf = [&](std::uint64_t Key) {
      const std::size_t record = DepthImages::Record(Key);
      return record < dataCount ? data + record : sphere + (record - dataCount);
    };
    // A row's keys to colours: at each pixel the largest of its line key and the centre keys on
    // the plus around it. The line keys are cleared here, the centre keys once no row needs them.
    // Pixels without a kept value need their point, fetched ahead since points lie anywhere.
    auto colours = [&](int Eye, int Y, std::uint64_t* Best, std::uint32_t* BestValue, TColor* Out) {
      std::uint64_t* const lines = depth->Row(Eye, Y);
      const std::uint64_t* const above = depth->CentreRow(Eye, Y - 1) + 1;
      const std::uint64_t* const at = depth->CentreRow(Eye, Y) + 1;
      const std::uint64_t* const below = depth->CentreRow(Eye, Y + 1) + 1;
      const std::uint32_t* const aboveValue = depth->CentreValueRow(Eye, Y - 1) + 1;
      const std::uint32_t* const atValue = depth->CentreValueRow(Eye, Y) + 1;
      const std::uint32_t* const belowValue = depth->CentreValueRow(Eye, Y + 1) + 1;
      for (int x = 0; x < width; ++x) {
        std::uint64_t best = lines[x];
        std::uint32_t value = DepthImages::UnknownValue;
        lines[x] = 0;
        const auto take = [&](std::uint64_t Key, std::uint32_t Value) {
          const bool wins = Key > best;
          best = wins ? Key : best;
          value = wins ? Value : value;
        };
        take(at[x], atValue[x]);
        take(at[x - 1], atValue[x - 1]);
        take(at[x + 1], atValue[x + 1]);
        take(above[x], aboveValue[x]);
        take(below[x], belowValue[x]);
        Best[x] = best;
        BestValue[x] = value;
        if (best != 0 && value == DepthImages::UnknownValue)
          __builtin_prefetch(pointOf(best));
      }
      for (int x = 0; x < width; ++x) {
        const std::uint64_t key = Best[x];
        if (key == 0)
          Out[x] = background;
        else if (BestValue[x] != DepthImages::UnknownValue)
          Out[x] = painter.OfValue(BestValue[x]);
        else if (const std::size_t record = DepthImages::Record(key); record < dataCount)
          Out[x] = painter(data[record], true);
        else
          Out[x] = painter(sphere[record - dataCount], false);
      }
    };
    // Centre keys lie only on rows some dot's plus drew on, all inside the rows drawn.
    const auto clearCentres = [&](int Y) {
      if (Y < all.FirstRow || Y > all.LastRow)
        return;
      for (int eye : {DepthImages::RedEye, DepthImages::CyanEye}) {
        std::fill_n(depth->CentreRow(eye, Y), width + 2, 0);
        std::fill_n(depth->CentreValueRow(eye, Y), width + 2, DepthImages::UnknownValue);
      }
    };
    const int firstRow = std::max(all.FirstRow, 0), lastRow = std::min(all.LastRow, height - 1);
    auto rowJob = [&](int Part) {
      std::uint64_t* const best = bestKeys.data() + std::size_t(width) * std::size_t(Part);
      std::uint32_t* const bestValue = bestValues.data() + std::size_t(width) * std::size_t(Part);
      const int first = height * Part / threads, end = height * (Part + 1) / threads;
      rowsOf(Part, [&](int Y, TColor* Left, TColor* Right) {
        if (Y < firstRow || Y > lastRow) { // nothing was drawn here: the keys are all 0
          std::fill_n(Left, width, background);
          std::fill_n(Right, width, background);
        } else {
          colours(DepthImages::CyanEye, Y, best, bestValue, Left);
          colours(DepthImages::RedEye, Y, best, bestValue, Right);
        }
        // Centre row Y - 1 served rows Y - 2 to Y, all this part's when it lies inside the part
        // by one row; the rows at the parts' edges wait for the end.
        if (Y - 1 > first && Y - 1 < end - 1)
          clearCentres(Y - 1);
      });
    };
    pool->Run(threads, rowJob);
    for (int part = 0; part <= threads; ++part) {
      const int edge = height * part / threads;
      for (int y = edge - 1; y <= edge; ++y)
        if (y >= -1 && y <= height)
          clearCentres(y);
    }
  }
  formattedFront = 1 - formattedFront;
  classic = false;
}

template <bool Turn, typename Sink> void StereoRenderer::drawPart(const Job& J, int Part, Sink S) noexcept {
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
        S.Dots(batch, count, first + i, points + i, counted);
      }
      continue;
    }
    if (counted)
      S.Count(points + lo, hi - lo);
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
      if (p.PenUp || !prevDrawable)
        S.Start(p, at, first + i);
      else
        S.Segment(p, prev, at, first + i);
      prev = at;
      prevDrawable = true;
    }
  }
}

} // namespace stelvane
