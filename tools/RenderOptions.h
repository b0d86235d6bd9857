#pragma once

#include "scene/CloudCamera.h"
#include "scene/StereoRenderer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace stelvane {

// One action of stelvane-render, run in the order given on the command line.
struct RenderAction {
  enum Kind { Import, RandomData, UnitSphere, SpherePoints, Rotate, Open, Animate };
  Kind What;
  std::string File; // Import, Open
  int Count = 0;    // SpherePoints, Rotate, Animate
};

// How each opened cloud is first seen, and how its points are written.
struct CloudViewOptions {
  double Exaggeration = 1;
  std::optional<StandardView> View;           // its turn; its tilt went into the settings
  std::optional<std::array<double, 3>> Pivot; // in the file's coordinates
  double Zoom = 1;                            // about the pivot
  bool FileCoordinates = false;               // --dump-points writes the file's coordinates
};

// The command line of stelvane-render: actions in order, the draw's settings, and the outputs.
struct RenderOptions {
  std::vector<RenderAction> Actions;
  RenderSettings Settings;
  CloudViewOptions CloudView;
  int Threads = 0; // the renderer's thread count; 0: one per core
  std::uint64_t MaxPoints = 0; // most points an --open keeps; 0: as many as memory holds
  // --size: each eye's picture (the whole frame in the half formats); 0 x 0: 1200 x 800.
  int Width = 0;
  int Height = 0;
  std::uint64_t PointBudget = 0; // points of the COPC nodes an --open reads; 0: every node
  std::uint64_t CacheMegabytes = 0; // of a COPC file's decoded nodes; 0: an eighth of the memory
  std::string OutputFile; // empty: no picture
  std::string DumpFile;   // empty: no dump; "-": standard output
  // Picture pixels (column, row) to pick at, and pairs of them to measure between, in order.
  std::vector<std::array<double, 2>> Picks;
  std::vector<std::array<double, 4>> Measures;
  std::string WriteFile;  // empty: no conversion; else the last --open's file written there
  double WriteScale = 0.001; // the coordinates' step of a PLY or text file written
  bool Help = false;
  bool Version = false;
};

// A command line that cannot be run; what() says why.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name; throws UsageError for anything it does not know.
RenderOptions ParseRenderOptions(const std::vector<std::string>& Args);

extern const char* const RenderUsage;

} // namespace stelvane
