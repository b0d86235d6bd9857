#pragma once

#include "scene/BatchProjection.h"
#include "scene/DepthImages.h"
#include "scene/PointColours.h"
#include "scene/SplatBins.h"
#include "scene/StereoProjection.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <type_traits>

namespace stelvane {

// What one thread's part of a colour draw holds and learns: the data set's extent and
// intensities for the colour scales, its dots waiting in bins, and the rows it drew on. Each
// thread writes its own on every dot: apart from the others' by whole cache lines (and the line
// the processor fetches beside each), or the threads would take the lines from each other.
struct alignas(128) ColourPart {
  double Top = std::numeric_limits<double>::infinity();
  double Bottom = -std::numeric_limits<double>::infinity();
  std::unique_ptr<IntensityHistogram> Intensities; // made for the intensity mode
  SplatBins Bins;
  int FirstRow = std::numeric_limits<int>::max();
  int LastRow = std::numeric_limits<int>::min();
  bool Lines = false; // whether it drew line keys

  // Ready for a draw of Mode on a picture Height rows high, with bins when Binned.
  void Reset(ColourMode Mode, int Height, bool Binned) {
    Top = std::numeric_limits<double>::infinity();
    Bottom = -std::numeric_limits<double>::infinity();
    FirstRow = std::numeric_limits<int>::max();
    LastRow = std::numeric_limits<int>::min();
    Lines = false;
    if (Binned)
      Bins.Reset(Height);
    if (Mode == ColourMode::Intensity) {
      if (!Intensities)
        Intensities = std::make_unique<IntensityHistogram>();
      Intensities->Clear();
    }
  }
  void DrewRows(int First, int Last) noexcept {
    FirstRow = std::min(FirstRow, First);
    LastRow = std::max(LastRow, Last);
  }
};

// Draws band B's waiting dots with their paint values into the centre rows Rows[Eye][R] of a
// picture Width wide that no other thread draws into.
inline void DrawSplats(const SplatBins& Bins, std::size_t B,
                       const DepthImages::CentreRow (&Rows)[2][SplatBins::BandRows], int Width) noexcept {
  constexpr int Border = DepthImages::Border;
  for (const Splat& s : Bins.Band(B)) {
    const int row = s.RowInBand();
    // A column just outside the border shows nothing: the pushing sink kept it for one eye alone.
    const auto draw = [&](int Eye, int X) {
      if (unsigned(X + Border) < unsigned(Width + 2 * Border)) {
        const DepthImages::CentreRow& r = Rows[Eye][row];
        DepthImages::Brush<false>::DotWithValueAt(r.Keys + Border + X, r.Values + Border + X, s.Key, s.Value);
      }
    };
    draw(DepthImages::RedEye, s.RedColumn());
    draw(DepthImages::CyanEye, s.CyanColumn());
  }
}

// Draws band B's waiting dots without their values, on a brush other threads may share.
template <bool Shared>
void DrawSplatKeys(const SplatBins& Bins, std::size_t B, const DepthImages::Brush<Shared>& Images) noexcept {
  const int top = SplatBins::BandTop(B);
  for (const Splat& s : Bins.Band(B)) {
    Images.Dot(DepthImages::RedEye, s.RedColumn(), top + s.RowInBand(), s.Key);
    Images.Dot(DepthImages::CyanEye, s.CyanColumn(), top + s.RowInBand(), s.Key);
  }
}

// The renderer's sink for colour pictures: each point's depth key at its pixels in both eyes'
// pictures. A line's pixels take the key of the point it runs to. Dots go into the part's bins
// where it has them, to be drawn band by band with their paint values after every thread has
// projected its points; a part that holds Held dots draws their keys at once. The values are
// written only there, where one thread owns the pixels, after every key drawn without one; and
// a key drawn without one leaves UnknownValue beside it where it wins, even over a value an
// earlier draw kept. So a value beside a key is that key's, or UnknownValue, which sends the
// painter to the point itself.
template <bool Shared> struct DepthSink {
  static constexpr bool NeedsLooks = true;
  DepthImages::Brush<Shared> Images;
  double ScreenDistance;
  double Sin;
  double Cos;
  ColourMode Mode;
  ColourPart* Part;
  bool Binned;
  std::size_t Held;
  int Width;
  int Height;

  // The same sink for points whose placement already holds the tilt.
  DepthSink Untilted() const noexcept {
    DepthSink untilted = *this;
    untilted.Sin = 0, untilted.Cos = 1;
    return untilted;
  }
  // The distance from the eyes' plane, which the tilt sets, as the projection computes it.
  float depth(double Y, double Z) const noexcept { return float(ScreenDistance - (Y * Cos + Z * Sin)); }
  // Records count over both sets; no cloud that fits in memory reaches 2^32 of them.
  static std::uint32_t record(std::size_t Record) noexcept { return std::uint32_t(Record); }

  // The paint values of Count points, the mode chosen once for them all.
  void valuesOf(const ScenePoint* Points, int Count, bool InDataSet, std::uint32_t* Out) const noexcept {
    const auto each = [&](auto Mode) {
      for (int k = 0; k < Count; ++k)
        Out[k] = PointPainter::ValueOf(Mode, Points[k], InDataSet);
    };
    switch (Mode) {
    case ColourMode::Rgb:
      return each(std::integral_constant<ColourMode, ColourMode::Rgb>{});
    case ColourMode::Intensity:
      return each(std::integral_constant<ColourMode, ColourMode::Intensity>{});
    case ColourMode::Height:
      return each(std::integral_constant<ColourMode, ColourMode::Height>{});
    case ColourMode::Class:
      return each(std::integral_constant<ColourMode, ColourMode::Class>{});
    default:
      return each(Mode);
    }
  }

  void Count(const ScenePoint* Points, std::size_t N) const noexcept {
    if (Mode == ColourMode::Height) {
      double top = Part->Top, bottom = Part->Bottom;
      for (std::size_t i = 0; i < N; ++i) {
        top = std::min(top, Points[i].Z);
        bottom = std::max(bottom, Points[i].Z);
      }
      Part->Top = top, Part->Bottom = bottom;
    } else if (Mode == ColourMode::Intensity) {
      for (std::size_t i = 0; i < N; ++i)
        if (Points[i].Has & paIntensity)
          Part->Intensities->Add(Points[i].Intensity);
    }
  }

  // A dot centred on column X may show when X lies within the centre picture's border; any other
  // column becomes one just outside that, which fits 16 bits and still shows nothing.
  static constexpr int Border = DepthImages::Border;
  int column(int X) const noexcept {
    return X < -Border ? -Border - 1 : X >= Width + Border ? Width + Border : X;
  }
  static bool inside(int Column, int Width) noexcept {
    return unsigned(Column + Border) < unsigned(Width + 2 * Border);
  }

  void Dots(const ProjectedBatch& B, int Count, std::size_t Record, const ScenePoint* Points,
            bool InDataSet) const noexcept {
    // The batch's keys and paint values first, in straight loops that run in vector instructions.
    alignas(64) std::uint64_t keys[ProjectedBatch::Size];
    alignas(64) std::uint32_t values[ProjectedBatch::Size];
    for (int k = 0; k < Count; ++k)
      keys[k] = DepthImages::Key(depth(B.Y[k], B.Z[k]), record(Record + std::size_t(k)));
    if (Binned)
      valuesOf(Points, Count, InDataSet, values);
    int first = std::numeric_limits<int>::max(), last = std::numeric_limits<int>::min();
    std::size_t pushed = 0;
    for (int k = 0; k < Count; ++k) {
      if (!B.Drawable[k])
        continue;
      const int row = B.Row[k], red = column(B.RedColumn[k]), cyan = column(B.CyanColumn[k]);
      if (row < -Border || row >= Height + Border || !(inside(red, Width) || inside(cyan, Width)))
        continue; // nothing of it shows
      first = std::min(first, row);
      last = std::max(last, row);
      if (!Binned) {
        Images.Dot(DepthImages::RedEye, red, row, keys[k]);
        Images.Dot(DepthImages::CyanEye, cyan, row, keys[k]);
        continue;
      }
      Part->Bins.Push(keys[k], values[k], row, red, cyan);
      ++pushed;
    }
    // Counted a batch at a time: a count in memory raised on every dot would chain each dot's
    // store to the next one's load.
    if (pushed > 0 && Part->Bins.Counted(pushed) >= Held) [[unlikely]] {
      Part->Bins.Seal();
      for (std::size_t b = 0; b < Part->Bins.Bands(); ++b)
        DrawSplatKeys(Part->Bins, b, Images);
      Part->Bins.Clear();
    }
    if (first <= last)
      Part->DrewRows(first - Border, last + Border);
  }
  void Start(const ScenePoint& P, const EyePens& At, std::size_t Record) const noexcept {
    const std::uint64_t key = DepthImages::Key(depth(P.Y, P.Z), record(Record));
    Images.Pixel(DepthImages::RedEye, At.Red.X, At.Red.Y, key);
    Images.Pixel(DepthImages::CyanEye, At.Cyan.X, At.Cyan.Y, key);
    Part->DrewRows(At.Red.Y, At.Red.Y);
    Part->Lines = true;
  }
  void Segment(const ScenePoint& P, const EyePens& From, const EyePens& To,
               std::size_t Record) const noexcept {
    const std::uint64_t key = DepthImages::Key(depth(P.Y, P.Z), record(Record));
    Images.Line(DepthImages::RedEye, From.Red.X, From.Red.Y, To.Red.X, To.Red.Y, key);
    Images.Line(DepthImages::CyanEye, From.Cyan.X, From.Cyan.Y, To.Cyan.X, To.Cyan.Y, key);
    // Both eyes' ends share their rows.
    Part->DrewRows(std::min(From.Red.Y, To.Red.Y), std::max(From.Red.Y, To.Red.Y));
    Part->Lines = true;
  }
  void WideSegment(const ScenePoint& P, const WideStereoPixel& From, const WideStereoPixel& To,
                   std::size_t Record) const noexcept {
    const std::uint64_t key = DepthImages::Key(depth(P.Y, P.Z), record(Record));
    Images.Line(DepthImages::RedEye, From.RedColumn, From.Row, To.RedColumn, To.Row, key);
    Images.Line(DepthImages::CyanEye, From.CyanColumn, From.Row, To.CyanColumn, To.Row, key);
    const auto row = [](std::int64_t Row) {
      return int(
          std::clamp<std::int64_t>(Row, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    Part->DrewRows(row(std::min(From.Row, To.Row)), row(std::max(From.Row, To.Row)));
    Part->Lines = true;
  }
};

} // namespace stelvane
