#pragma once

#include "scene/CloudRuns.h"
#include "scene/GridAxis.h"
#include "scene/ScenePoint.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace stelvane {

// One axis's move from file values to the view: centred on Centre and scaled by Scale in extended
// precision, then rounded once to a double, the way every opened cloud is placed.
// Sign -1 reverses the axis first (Centre is then the reversed centre), so that a value at the
// centre still lands on +0.
struct CentredAxis {
  long double Centre = 0;
  long double Scale = 0;
  long double Sign = 1;

  double operator()(long double Value) const noexcept {
    return static_cast<double>((Sign * Value - Centre) * Scale);
  }
};

// How a cloud keeps its coordinates: as the file's own precision allows.
enum class CloudForm : std::uint8_t {
  Grid,   // whole steps of each axis's grid (32 bits), as LAS and LAZ records hold them
  Single, // single-precision values, as PLY files often hold them
  Double, // doubles, as text files and some PLY files hold them
};

// A point cloud that came in through Open, kept in as few bytes a point as its file's precision
// allows and never changed once made: a draw decodes each point on the fly into exactly the
// ScenePoint the open of a point set gives (X right, Y toward the viewer, Z downward, in pixels),
// and the file's own coordinates stay readable. Built by CloudBuilder.
class CloudPoints {
public:
  // Points per sampling block of a dot draw; groups of whole polylines are at least this long.
  static constexpr std::size_t BlockPoints = CloudRuns::BlockPoints;

  std::size_t Size() const noexcept { return count; }
  CloudForm Form() const noexcept { return form; }
  // The memory each point takes: coordinates and attributes.
  std::size_t BytesPerPoint() const noexcept;

  // Points First .. First + Count - 1, decoded.
  void Fill(std::size_t First, std::size_t Count, ScenePoint* Out) const noexcept;
  ScenePoint At(std::size_t Index) const noexcept {
    ScenePoint p;
    Fill(Index, 1, &p);
    return p;
  }
  // The coordinates alone of points First .. First + Count - 1, into three columns.
  void Coordinates(std::size_t First, std::size_t Count, double* X, double* Y, double* Z) const noexcept;
  // Where point Index's coordinates lie, to fetch them ahead.
  const void* Where(std::size_t Index) const noexcept;
  // The first points of runs of whole polylines, each run (but the last) at least BlockPoints
  // long: the units a sample of a line draw takes or leaves. The first is 0.
  const std::vector<std::uint64_t>& LineGroups() const noexcept { return groups; }

  // Every point decoded.
  PointSet Decoded() const;
  // Its runs of stored points with their boxes, made once with the cloud.
  const CloudRuns& Runs() const noexcept { return runs; }

  // The PointAttribute bits point Index carries, and its class (0 where it has none).
  std::uint8_t HasAt(std::size_t Index) const noexcept {
    return wideWords.empty() ? has : std::uint8_t(wideWords[Index] >> 8);
  }
  std::uint8_t ClassAt(std::size_t Index) const noexcept {
    if (!wideWords.empty())
      return std::uint8_t(wideWords[Index] >> 56);
    return has & paClass && !(has & paColour) ? std::uint8_t(words[Index] >> 16) : 0;
  }
  // Whether any point may carry a class.
  bool HasClasses() const noexcept { return !wideWords.empty() || (has & paClass); }
  // Point Index's values as the cloud holds them: the file's x, y and -z.
  std::array<double, 3> Held(std::size_t Index) const noexcept;
  // Point Index's coordinates as the file holds them: x, y, z.
  std::array<double, 3> FileCoordinates(std::size_t Index) const noexcept {
    const std::array<double, 3> held = Held(Index);
    return {held[0], held[1], -held[2]};
  }
  // How held values are placed: X, Y, and Z from the negated file value.
  const std::array<CentredAxis, 3>& Placing() const noexcept { return placed; }
  // Where the point of file coordinates X, Y, Z is placed, with its height scaled by Exaggeration
  // (in the same extended precision, rounded once).
  std::array<double, 3> PlaceFilePoint(double X, double Y, double Z, double Exaggeration = 1) const noexcept;

  // The attributes any of its points has (PointAttribute bits), and whether the intensities of
  // those that have one are not all the same: what the cloud can be coloured by.
  std::uint8_t Attributes() const noexcept { return anyHas; }
  bool IntensitiesDiffer() const noexcept { return intensitiesDiffer; }

private:
  friend class CloudBuilder;
  friend class CloudFilter;

  void fillLooks(std::size_t First, std::size_t Count, ScenePoint* Out) const noexcept;
  void summariseLooks() noexcept;
  void fillGrid(std::size_t First, std::size_t Count, ScenePoint* Out) const noexcept;

  std::size_t count = 0;
  CloudForm form = CloudForm::Double;
  std::array<CentredAxis, 3> placed{};  // X, Y, and Z as the negated file value
  std::array<TGridAxis, 3> grid{TGridAxis(1, 0), TGridAxis(1, 0), TGridAxis(1, 0)};
  std::array<std::int32_t, 3> gridLow{};             // the smallest step of each axis
  std::array<std::vector<double>, 3> gridTables;     // placed coordinate of each step from the smallest
  std::vector<std::int32_t> steps;                   // Grid: 3 a point
  std::vector<float> singles;                        // Single: 3 a point
  std::vector<double> doubles;                       // Double: 3 a point
  // Attributes: a compact word a point when the cloud's attributes fit 31 bits, else the 8
  // bytes a ScenePoint keeps before its coordinates.
  std::uint8_t has = 0;                   // PointAttribute bits every point has, with compact words
  std::vector<std::uint32_t> words;       // compact: bit 31 pen up; colour, or intensity and class
  std::vector<std::uint64_t> wideWords;   // otherwise
  std::vector<std::uint64_t> groups{0};
  std::uint8_t anyHas = 0;
  bool intensitiesDiffer = false;
  CloudRuns runs;
};

} // namespace stelvane
