// Import of a large point file against its floor: reading the same file and counting its lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include "formats/OpenPointCloud.h"
#include "formats/PointImport.h"

namespace {

using namespace stelvane;

constexpr int lineCount = 1000000;
constexpr int nanEvery = 3000;
constexpr std::size_t floorBlock = 256 * 1024;

// The generated file, made once per run and removed at exit.
class TBenchFile {
public:
  TBenchFile() {
    dir = std::filesystem::temp_directory_path() / ("stelvane-import-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    name = (dir / "points.csv").string();
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
    std::string text;
    text.reserve(std::size_t(lineCount) * 36);
    char number[32];
    for (int line = 0; line < lineCount; ++line) {
      if (line % nanEvery == nanEvery - 1) {
        text += "NaN,NaN,NaN\n";
        continue;
      }
      for (int field = 0; field < 3; ++field) {
        const auto result = std::to_chars(number, number + sizeof number, coordinate(random),
                                          std::chars_format::general, 9); // nine significant digits
        text.append(number, result.ptr);
        text += field < 2 ? ',' : '\n';
      }
    }
    size = text.size();
    std::FILE* file = std::fopen(name.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  ~TBenchFile() { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
  std::string name;
  std::size_t size = 0;
};

const TBenchFile& benchFile() {
  static const TBenchFile file;
  return file;
}

double floorSeconds = 0; // per iteration, from the floor benchmark of this run

// Processor time of this thread: the machine is shared, and wall time counts the others' work.
double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void reportSpeed(benchmark::State& State, double Seconds) {
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * benchFile().size));
  State.counters["MB/s"] = double(benchFile().size) / Seconds / 1e6;
  State.counters["ns/line"] = Seconds * 1e9 / lineCount;
}

// The least any import must do: read the file in blocks and find its lines.
void BM_ImportFloor(benchmark::State& State) {
  const TBenchFile& file = benchFile();
  auto buffer = std::make_unique<char[]>(floorBlock);
  std::size_t lines = 0;
  const double start = cpuSeconds();
  for (auto _ : State) {
    const int handle = ::open(file.name.c_str(), O_RDONLY);
    lines = 0;
    ssize_t count;
    while ((count = ::read(handle, buffer.get(), floorBlock)) > 0)
      lines += std::size_t(std::count(buffer.get(), buffer.get() + count, '\n'));
    ::close(handle);
    benchmark::DoNotOptimize(lines);
  }
  floorSeconds = (cpuSeconds() - start) / double(State.iterations());
  reportSpeed(State, floorSeconds);
  State.counters["lines"] = double(lines);
}

void reportAgainstFloor(benchmark::State& State, double Seconds, const PointSet& Points) {
  reportSpeed(State, Seconds);
  if (floorSeconds > 0)
    State.counters["x_floor"] = Seconds / floorSeconds;
  State.counters["points"] = double(Points.size());
  State.counters["bytes/point"] = double(Points.capacity() * sizeof(ScenePoint)) / double(Points.size());
}

// Import into the same point set again and again, as the viewer does after its first import.
void BM_Import(benchmark::State& State) {
  const TBenchFile& file = benchFile();
  PointSet points;
  const double start = cpuSeconds();
  for (auto _ : State) {
    ImportPoints(file.name, '.', points, 800);
    benchmark::DoNotOptimize(points.data());
  }
  const double seconds = (cpuSeconds() - start) / double(State.iterations());
  reportAgainstFloor(State, seconds, points);
}

// Import into a new point set each time, as the program's first import does: the point array is
// allocated anew and its pages are handed back to the system in between, so that the allocator
// cannot recycle them (the system itself may still reuse them).
void BM_ImportFresh(benchmark::State& State) {
  const TBenchFile& file = benchFile();
  PointSet kept;
  double seconds = 0;
  for (auto _ : State) {
    State.PauseTiming();
    PointSet().swap(kept);
    malloc_trim(0);
    State.ResumeTiming();
    const double start = cpuSeconds();
    ImportPoints(file.name, '.', kept, 800);
    seconds += cpuSeconds() - start;
  }
  reportAgainstFloor(State, seconds / double(State.iterations()), kept);
}

// The same file through the point-cloud open, which makes a new data set each time.
void BM_OpenText(benchmark::State& State) {
  const TBenchFile& file = benchFile();
  PointSet kept;
  double seconds = 0;
  for (auto _ : State) {
    State.PauseTiming();
    PointSet().swap(kept);
    malloc_trim(0);
    State.ResumeTiming();
    const double start = cpuSeconds();
    kept = OpenPointCloud(file.name, 800);
    seconds += cpuSeconds() - start;
  }
  reportAgainstFloor(State, seconds / double(State.iterations()), kept);
}

BENCHMARK(BM_ImportFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenText)->Unit(benchmark::kMillisecond);

} // namespace
