#include "RenderOptions.h"

#include "FramePattern.h"
#include "scene/Glasses.h"
#include "scene/StereoOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <functional>
#include <map>

namespace stelvane {

const char* const RenderUsage = R"(usage: stelvane-render [OPTION]...
Runs the viewer's actions in the order given, then writes the picture and the points.

Actions:
  --import FILE          what "Import Data" does with FILE as the chosen file
  --open FILE|URL        open a point cloud (.csv .txt .xyz .pts .asc .ply .las .laz .copc.laz,
                         or any of them gzipped) into the data set, centred, in its true shape
                         and handedness (its x right, y away, z up); from an http:// or https://
                         URL a COPC file is read by range requests, any other downloaded whole
  --random-data          what "Add Random Data" does
  --unit-sphere          what "Create Unit Sphere" does
  --sphere-points N      what the button captioned "Button5" does with N in its count field
  --rotate N             N animation steps (the turn only)
  --animate N            N animation steps as the viewer's ticks run them: each turns, then draws
Settings, anywhere on the line, for the draw:
  --tilt DEG             the tilt slider's position, whole degrees from -90 to 90 (default 0)
  --view NAME            an opened cloud seen from the top (north up), front (from the south, the
                         default), back, left (from the west), right or bottom; sets the tilt
                         too (a later --tilt changes it)
  --pivot X,Y,Z          the point of an opened cloud, in the file's coordinates, that the view
                         turns, tilts and zooms about, drawn at the picture's centre (default:
                         the middle of the cloud)
  --zoom F               an opened cloud seen F times closer, about the pivot, 0.125 to 4096
  --vertical-exaggeration E   an opened cloud's heights E times, 0.1 to 100 (default 1)
  --eye-spacing V        default 100
  --screen-distance V    default 4000
  --connect-dots  --sphere-dots  --invert    the three check boxes (default clear)
  --glasses PAIR         the inks of the two images: red-cyan (default), cyan-red (the same
                         glasses worn the other way round), green-magenta, magenta-green, red-blue,
                         amber-blue
  --colour MODE          what colours the points: inks (default: the glasses' two inks), rgb (the
                         file's colours), intensity (grey from the 2nd to the 98th percentile),
                         height (a ramp from violet, lowest, to yellow, highest), class (the LAS
                         classes' colours), automatic (rgb for an opened file with colours, else
                         intensity where they differ, else height; the inks for other scenes);
                         points without the attribute are drawn in the colour both inks give
                         (black on white, white on black)
  --stereo FORMAT        anaglyph (default), side-by-side (left eye left, 2400 x 800),
                         cross-eyed (swapped), over-under (left eye on top, 1200 x 1600),
                         interlaced (left eye on even rows), half-side-by-side and
                         half-over-under (each eye squeezed into half of a 1200 x 800 frame,
                         as 3-D televisions and headsets take them)
  --anaglyph METHOD      how a colour anaglyph mixes the eyes for the glasses: optimised
                         (default: Dubois's least-squares matrices), colour, half-colour, grey
  --point-size SIZE      plus (default: the five-pixel plus), 1 (one pixel), 2 or 3 (squares), 4 to 9
                         (discs of that diameter), adaptive (a disc that grows as a sample of
                         an opened cloud thins); nearer points always show in front
  --shading S            none (default), or edl: eye-dome lighting, which darkens each eye's
                         picture where nearby points lie nearer, so outlines and relief show;
                         edl:STRENGTH makes it stronger (above 1) or fainter (below 1)
  --size WxH             draw at W x H pixels, the picture scaled to fit as 1200 x 800 holds it:
                         each eye's picture, so side-by-side gives 2W x H; the whole frame in
                         half-side-by-side and half-over-under
  --max-points N         keep at most N points (N >= 1) of each --open: a file with more shows an
                         evenly spread sample, every k-th point, and says so on standard error;
                         a file whose points do not fit in memory shows such a sample too
  --classes LIST         draw only the opened cloud's points of these classes, numbers 0 to 255
                         separated by commas (2,6)
  --height-range LO,HI   draw only the opened cloud's points whose height (the file's Z, in its
                         units) is from LO to HI; either may be left out for no limit (,250)
  --point-budget N       of a COPC file, read only the octree's nodes of at most about N points
                         (N >= 1): from the root down, those in view, largest on screen first;
                         of any other file, draw what the viewer shows of that view while it
                         moves: an even sample of about N of the points in view
  --cache-mb N           of a COPC file read by its nodes, keep at most N megabytes of decoded
                         nodes (N >= 1; default: an eighth of the memory available)
  --threads N            threads that share a draw (default: one per core; 1 draws on one thread);
                         the picture is the same for every N
Outputs, after all actions:
  --output FILE.png      write the picture (1200 x 800, or as --stereo makes it) as a 24-bit PNG: the last animated picture
                         when --animate was the last action, else the picture of one more draw; a
                         printf-style number in the name (frame-%03d.png) is the frame number:
                         --animate then writes every frame, numbered from 0, and a single
                         picture is frame 0; %% is a percent sign
  --dump-points FILE     write both sets as CSV lines "set,index,penup,x,y,z"; "-" is standard output;
                         an opened cloud as placed: X = F (x - cx), Y = -F (y - cy),
                         Z = -E F (z - cz), one factor F for all axes, E the exaggeration
  --file-coordinates     --dump-points writes an opened cloud's x, y, z as the file holds them
  --write FILE           write every point of the last --open's file, with all its attributes,
                         to FILE: .las, .laz (compressed) or .copc.laz (compressed and indexed
                         for streaming); the file appears only once complete
  --scale S              the coordinates' step when --write writes a PLY or text file (default
                         0.001)
  --pick C,R             print the point of the opened cloud a click at column C, row R of the
                         picture picks: "point N: x=... y=... z=..." (N its place in the file,
                         coordinates as the file holds them) and what it carries, or "no point"
  --measure C1,R1:C2,R2  print "distance=... horizontal=... vertical=..." between the points
                         picked at the two places, or "no point"
  --help, --version
)";

namespace {

template <typename T> bool readNumber(const std::string& Text, T& Value) {
  const char* end = Text.data() + Text.size();
  const auto result = std::from_chars(Text.data(), end, Value);
  return !Text.empty() && result.ec == std::errc() && result.ptr == end;
}

int readWhole(const std::string& Option, const std::string& Text, int Min, int Max) {
  int value = 0;
  if (!readNumber(Text, value) || value < Min || value > Max)
    throw UsageError(Option + " needs a whole number from " + std::to_string(Min) + " to " +
                     std::to_string(Max) + ", not '" + Text + "'");
  return value;
}

std::uint64_t readCount(const std::string& Option, const std::string& Text) {
  std::uint64_t value = 0;
  if (!readNumber(Text, value) || value < 1)
    throw UsageError(Option + " needs a whole number from 1 up, not '" + Text + "'");
  return value;
}

double readReal(const std::string& Option, const std::string& Text) {
  double value = 0;
  if (!readNumber(Text, value))
    throw UsageError(Option + " needs a number, not '" + Text + "'");
  return value;
}

// "A,B": two numbers, each of which may be left out where Open is set (NaN then).
std::array<double, 2> readPair(const std::string& Option, const std::string& Text, bool Open = false) {
  const std::size_t comma = Text.find(',');
  std::array<double, 2> pair{};
  if (comma != std::string::npos && Text.find(',', comma + 1) == std::string::npos) {
    const std::string parts[2] = {Text.substr(0, comma), Text.substr(comma + 1)};
    bool ok = true;
    for (int k = 0; k < 2; ++k)
      if (Open && parts[k].empty())
        pair[std::size_t(k)] = NAN;
      else
        ok = readNumber(parts[k], pair[std::size_t(k)]) && std::isfinite(pair[std::size_t(k)]) && ok;
    if (ok)
      return pair;
  }
  throw UsageError(Option + " needs two numbers separated by a comma, not '" + Text + "'");
}

// Every class hidden but those of the list.
void readClasses(const std::string& Text, PointFilter& Filter) {
  std::array<bool, 256> shown{};
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = std::min(Text.find(',', from), Text.size());
    int value = 0;
    if (!readNumber(Text.substr(from, comma - from), value) || value < 0 || value > 255)
      throw UsageError("--classes needs class numbers from 0 to 255 separated by commas, not '" + Text + "'");
    shown[std::size_t(value)] = true;
    if (comma == Text.size())
      break;
    from = comma + 1;
  }
  for (std::size_t c = 0; c < shown.size(); ++c)
    Filter.Hidden[c] = !shown[c];
}

void readHeightRange(const std::string& Text, PointFilter& Filter) {
  const std::array<double, 2> range = readPair("--height-range", Text, true);
  Filter.Lowest = std::isnan(range[0]) ? -PointFilter::NoLimit : range[0];
  Filter.Highest = std::isnan(range[1]) ? PointFilter::NoLimit : range[1];
}

std::array<double, 4> readMeasure(const std::string& Text) {
  const std::size_t colon = Text.find(':');
  if (colon == std::string::npos)
    throw UsageError("--measure needs two places C1,R1:C2,R2, not '" + Text + "'");
  const auto from = readPair("--measure", Text.substr(0, colon)), to = readPair("--measure", Text.substr(colon + 1));
  return {from[0], from[1], to[0], to[1]};
}

double readRealIn(const std::string& Option, const std::string& Text, double Min, double Max,
                  const char* Range) {
  double value = 0;
  if (!readNumber(Text, value) || !(value >= Min && value <= Max))
    throw UsageError(Option + " needs a number from " + Range + ", not '" + Text + "'");
  return value;
}

std::array<double, 3> readPoint(const std::string& Option, const std::string& Text) {
  std::array<double, 3> point{};
  std::size_t at = 0;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const std::size_t end = axis < 2 ? Text.find(',', at) : Text.size();
    if (end == std::string::npos || !readNumber(Text.substr(at, end - at), point[axis]) ||
        !std::isfinite(point[axis]))
      throw UsageError(Option + " needs three numbers X,Y,Z in the file's coordinates, not '" + Text + "'");
    at = end + 1;
  }
  return point;
}

// "a, b or c" of the names of Choices.
template <typename Choices> std::string namesOf(const Choices& List) {
  std::string names;
  for (std::size_t i = 0; i < List.size(); ++i)
    names += (i == 0 ? "" : i + 1 == List.size() ? " or " : ", ") + std::string(List[i].Name);
  return names;
}

void readGlasses(const std::string& Text, RenderSettings& Settings) {
  const GlassesPair* pair = FindGlasses(Text);
  if (!pair)
    throw UsageError("--glasses needs " + namesOf(GlassesPairs) + ", not '" + Text + "'");
  Settings.RedInk = pair->FirstInk;
  Settings.CyanInk = pair->SecondInk;
}

template <typename Value, std::size_t N>
Value readChoice(const std::string& Option, const std::array<NamedChoice<Value>, N>& Choices, const std::string& Text) {
  const NamedChoice<Value>* found = FindChoice(Choices, Text);
  if (!found)
    throw UsageError(Option + " needs " + namesOf(Choices) + ", not '" + Text + "'");
  return found->Choice;
}

void readShading(const std::string& Text, RenderSettings& Settings) {
  const std::string edl = "edl:";
  double strength = 1;
  const bool strong = Text.starts_with(edl) && readNumber(Text.substr(edl.size()), strength) &&
                      strength > 0 && std::isfinite(strength);
  if (Text != "none" && Text != "edl" && !strong)
    throw UsageError("--shading needs none or edl, or edl:STRENGTH with a strength above 0, not '" + Text +
                     "'");
  Settings.Shade = Text == "none" ? Shading::None : Shading::EyeDome;
  Settings.ShadingStrength = strength;
}

void readSize(const std::string& Text, RenderOptions& Options) {
  constexpr int Largest = 16384;
  const std::size_t x = Text.find('x');
  int width = 0, height = 0;
  if (x == std::string::npos || !readNumber(Text.substr(0, x), width) ||
      !readNumber(Text.substr(x + 1), height) || width < 1 || height < 1 || width > Largest ||
      height > Largest)
    throw UsageError("--size needs WIDTHxHEIGHT, each a whole number from 1 to " + std::to_string(Largest) +
                     ", not '" + Text + "'");
  Options.Width = width;
  Options.Height = height;
}

// A lossy format would blend the two eyes' colours, so pictures are PNG only.
std::string readOutput(const std::string& Pattern) {
  try {
    FramePattern{Pattern};
  } catch (const std::invalid_argument& error) {
    throw UsageError(std::string("--output ") + error.what());
  }
  const std::string png = ".png";
  const bool isPng = Pattern.size() > png.size() &&
                     std::equal(png.rbegin(), png.rend(), Pattern.rbegin(), [](char A, char B) {
                       return A == std::tolower(static_cast<unsigned char>(B));
                     });
  if (!isPng)
    throw UsageError("--output writes PNG only (a lossy format would mix the two eyes' colours), so '" +
                     Pattern + "' must end in .png");
  return Pattern;
}

double readScale(const std::string& Text) {
  const double scale = readReal("--scale", Text);
  if (!(scale > 0) || scale == HUGE_VAL)
    throw UsageError("--scale needs a number above 0, not '" + Text + "'");
  return scale;
}

using Handler = std::function<void(RenderOptions&, const std::string& Value)>;

struct OptionSpec {
  bool TakesValue;
  Handler Apply;
};

const std::map<std::string, OptionSpec>& optionTable() {
  using A = RenderAction;
  static const std::map<std::string, OptionSpec> table = {
      {"--import",
       {true,
        [](RenderOptions& O, const std::string& V) {
          O.Actions.push_back({A::Import, V, 0});
        }}},
      {"--open",
       {true,
        [](RenderOptions& O, const std::string& V) {
          O.Actions.push_back({A::Open, V, 0});
        }}},
      {"--random-data",
       {false,
        [](RenderOptions& O, const std::string&) {
          O.Actions.push_back({A::RandomData, {}, 0});
        }}},
      {"--unit-sphere",
       {false,
        [](RenderOptions& O, const std::string&) {
          O.Actions.push_back({A::UnitSphere, {}, 0});
        }}},
      {"--sphere-points",
       {true,
        [](RenderOptions& O, const std::string& V) {
          O.Actions.push_back({A::SpherePoints, {}, readWhole("--sphere-points", V, INT_MIN, INT_MAX)});
        }}},
      {"--rotate",
       {true,
        [](RenderOptions& O, const std::string& V) {
          O.Actions.push_back({A::Rotate, {}, readWhole("--rotate", V, 0, INT_MAX)});
        }}},
      {"--animate",
       {true,
        [](RenderOptions& O, const std::string& V) {
          O.Actions.push_back({A::Animate, {}, readWhole("--animate", V, 0, INT_MAX)});
        }}},
      {"--threads",
       {true,
        [](RenderOptions& O, const std::string& V) { O.Threads = readWhole("--threads", V, 1, 1024); }}},
      {"--max-points",
       {true, [](RenderOptions& O, const std::string& V) { O.MaxPoints = readCount("--max-points", V); }}},
      {"--point-budget",
       {true, [](RenderOptions& O, const std::string& V) { O.PointBudget = readCount("--point-budget", V); }}},
      {"--cache-mb",
       {true, [](RenderOptions& O, const std::string& V) { O.CacheMegabytes = readCount("--cache-mb", V); }}},
      {"--tilt",
       {true,
        [](RenderOptions& O, const std::string& V) { O.Settings.Tilt = readWhole("--tilt", V, -90, 90); }}},
      {"--view",
       {true,
        [](RenderOptions& O, const std::string& V) {
          const StandardView view = readChoice("--view", StandardViews, V);
          O.CloudView.View = view;
          O.Settings.Tilt = AnglesOf(view).Tilt;
        }}},
      {"--pivot",
       {true, [](RenderOptions& O, const std::string& V) { O.CloudView.Pivot = readPoint("--pivot", V); }}},
      {"--zoom",
       {true,
        [](RenderOptions& O, const std::string& V) {
          O.CloudView.Zoom =
              readRealIn("--zoom", V, CloudCamera::MinZoom, CloudCamera::MaxZoom, "0.125 to 4096");
        }}},
      {"--vertical-exaggeration",
       {true,
        [](RenderOptions& O, const std::string& V) {
          O.CloudView.Exaggeration = readRealIn("--vertical-exaggeration", V, CloudCamera::MinExaggeration,
                                                CloudCamera::MaxExaggeration, "0.1 to 100");
        }}},
      {"--file-coordinates",
       {false, [](RenderOptions& O, const std::string&) { O.CloudView.FileCoordinates = true; }}},
      {"--eye-spacing",
       {true, [](RenderOptions& O,
                 const std::string& V) { O.Settings.EyeSpacing = readReal("--eye-spacing", V); }}},
      {"--screen-distance",
       {true, [](RenderOptions& O,
                 const std::string& V) { O.Settings.ScreenDistance = readReal("--screen-distance", V); }}},
      {"--connect-dots",
       {false, [](RenderOptions& O, const std::string&) { O.Settings.ConnectDots = true; }}},
      {"--sphere-dots", {false, [](RenderOptions& O, const std::string&) { O.Settings.SphereDots = true; }}},
      {"--invert", {false, [](RenderOptions& O, const std::string&) { O.Settings.Invert = true; }}},
      {"--glasses", {true, [](RenderOptions& O, const std::string& V) { readGlasses(V, O.Settings); }}},
      {"--colour",
       {true, [](RenderOptions& O,
                 const std::string& V) { O.Settings.Colour = readChoice("--colour", ColourModes, V); }}},
      {"--stereo",
       {true, [](RenderOptions& O,
                 const std::string& V) { O.Settings.Stereo = readChoice("--stereo", StereoFormats, V); }}},
      {"--anaglyph",
       {true,
        [](RenderOptions& O, const std::string& V) {
          O.Settings.Method = readChoice("--anaglyph", AnaglyphMethods, V);
        }}},
      {"--point-size",
       {true, [](RenderOptions& O,
                 const std::string& V) { O.Settings.Size = readChoice("--point-size", PointSizes, V); }}},
      {"--shading", {true, [](RenderOptions& O, const std::string& V) { readShading(V, O.Settings); }}},
      {"--size", {true, [](RenderOptions& O, const std::string& V) { readSize(V, O); }}},
      {"--classes", {true, [](RenderOptions& O, const std::string& V) { readClasses(V, O.Settings.Filter); }}},
      {"--height-range",
       {true, [](RenderOptions& O, const std::string& V) { readHeightRange(V, O.Settings.Filter); }}},
      {"--pick", {true, [](RenderOptions& O, const std::string& V) { O.Picks.push_back(readPair("--pick", V)); }}},
      {"--measure", {true, [](RenderOptions& O, const std::string& V) { O.Measures.push_back(readMeasure(V)); }}},
      {"--output", {true, [](RenderOptions& O, const std::string& V) { O.OutputFile = readOutput(V); }}},
      {"--dump-points", {true, [](RenderOptions& O, const std::string& V) { O.DumpFile = V; }}},
      {"--write", {true, [](RenderOptions& O, const std::string& V) { O.WriteFile = V; }}},
      {"--scale", {true, [](RenderOptions& O, const std::string& V) { O.WriteScale = readScale(V); }}},
      {"--help", {false, [](RenderOptions& O, const std::string&) { O.Help = true; }}},
      {"--version", {false, [](RenderOptions& O, const std::string&) { O.Version = true; }}},
  };
  return table;
}

} // namespace

RenderOptions ParseRenderOptions(const std::vector<std::string>& Args) {
  if (Args.empty())
    throw UsageError("nothing to do");
  RenderOptions options;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const auto found = optionTable().find(Args[i]);
    if (found == optionTable().end())
      throw UsageError("unknown option '" + Args[i] + "'");
    std::string value;
    if (found->second.TakesValue) {
      if (i + 1 == Args.size())
        throw UsageError(Args[i] + " needs a value");
      value = Args[++i];
      if (value.empty())
        throw UsageError(Args[i - 1] + " needs a value");
    }
    found->second.Apply(options, value);
  }
  if (!options.WriteFile.empty() &&
      std::none_of(options.Actions.begin(), options.Actions.end(),
                   [](const RenderAction& A) { return A.What == RenderAction::Open; }))
    throw UsageError("--write needs an --open FILE to write");
  // Each eye takes half the frame's width (height) and needs a pixel of it.
  const StereoFormat stereo = options.Settings.Stereo;
  if (stereo == StereoFormat::HalfSideBySide && options.Width == 1)
    throw UsageError("--stereo half-side-by-side needs a --size 2 or more wide");
  if (stereo == StereoFormat::HalfOverUnder && options.Height == 1)
    throw UsageError("--stereo half-over-under needs a --size 2 or more high");
  // Said alone it would change nothing, which a script would never notice.
  if (options.CloudView.FileCoordinates && options.DumpFile.empty())
    throw UsageError("--file-coordinates needs --dump-points FILE");
  return options;
}

} // namespace stelvane
