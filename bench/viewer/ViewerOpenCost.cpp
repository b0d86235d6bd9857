// What reading on the worker thread costs: the same binary PLY opened on this thread without
// progress, and through the window's opener (worker thread, progress, outcome queued back).
// Both count the processor time of the whole process, so a busy machine does not blur them.
#include "app/CloudOpener.h"

#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace stelvane {
namespace {

constexpr int PlyPoints = 4000000;

// A binary PLY of PlyPoints float points, written once per run and removed at exit.
class BenchPly {
public:
  BenchPly() : path(std::filesystem::temp_directory_path() / ("stelvane-open-cost-" + std::to_string(getpid()) + ".ply")) {
    std::string bytes = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(PlyPoints) +
                        "\nproperty float x\nproperty float y\nproperty float z\nend_header\n";
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    for (int i = 0; i < 3 * PlyPoints; ++i) {
      const float value = coordinate(random);
      bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  ~BenchPly() { std::filesystem::remove(path); }
  std::string Name() const { return path.string(); }

private:
  std::filesystem::path path;
};

const BenchPly& benchFile() {
  static const BenchPly made;
  return made;
}

void reportSpeed(benchmark::State& State, double Seconds) {
  const auto bytes = double(std::filesystem::file_size(benchFile().Name()));
  State.counters["MB/s"] = bytes * double(State.iterations()) / Seconds / 1e6;
  State.counters["cpu_ms"] = Seconds * 1e3 / double(State.iterations());
}

// User plus system time of every thread of the process so far.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_OpenOnThisThread(benchmark::State& State) {
  const std::string name = benchFile().Name();
  double seconds = 0;
  for (auto _ : State) {
    const double start = cpuSeconds();
    const PointSet points = OpenPointCloud(name, 800);
    seconds += cpuSeconds() - start;
    benchmark::DoNotOptimize(points.data());
  }
  reportSpeed(State, seconds);
}

void BM_OpenThroughTheWindowsOpener(benchmark::State& State) {
  const std::string name = benchFile().Name();
  CloudOpener opener;
  QEventLoop loop;
  std::size_t count = 0;
  opener.OnFinished = [&](OpenOutcome Outcome) {
    count = Outcome.Cloud.Size();
    loop.quit();
  };
  double seconds = 0;
  for (auto _ : State) {
    const double start = cpuSeconds();
    opener.Start(name, 800);
    loop.exec();
    seconds += cpuSeconds() - start;
  }
  if (count != std::size_t(PlyPoints))
    State.SkipWithError("the opener did not deliver the points");
  reportSpeed(State, seconds);
}

BENCHMARK(BM_OpenOnThisThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenThroughTheWindowsOpener)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace stelvane
