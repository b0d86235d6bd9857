// Opening point clouds: binary PLY and LAS into a new data set, gzip against inflate alone.
// Speeds are bytes of the file per second of this thread's processor time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>
#include <zlib.h>

#include "LasFile.h"
#include "formats/OpenPointCloud.h"

namespace {

using namespace stelvane;

constexpr int plyPoints = 4000000;
constexpr int lasPoints = 2000000;
constexpr int textLines = 1000000;

// Files written once per run and removed at exit.
class TOpenBenchFiles {
public:
  TOpenBenchFiles() {
    dir = std::filesystem::temp_directory_path() / ("stelvane-open-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);

    std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(plyPoints) +
                      "\nproperty float x\nproperty float y\nproperty float z\nend_header\n";
    for (int i = 0; i < plyPoints; ++i)
      for (int axis = 0; axis < 3; ++axis) {
        const auto value = static_cast<float>(coordinate(random));
        ply.append(reinterpret_cast<const char*>(&value), sizeof value);
      }
    PlyName = write("points.ply", ply);

    std::string plyRich = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                          std::to_string(plyPoints) +
                          "\nproperty double x\nproperty double y\nproperty double z\nproperty float nx\n"
                          "property float ny\nproperty float nz\nproperty uchar red\nproperty uchar green\n"
                          "property uchar blue\nend_header\n";
    for (int i = 0; i < plyPoints; ++i) {
      for (int axis = 0; axis < 3; ++axis) {
        const double value = coordinate(random);
        plyRich.append(reinterpret_cast<const char*>(&value), sizeof value);
      }
      plyRich.append(15, '\x11');
    }
    PlyRichName = write("rich.ply", plyRich);

    std::string las = bench::LasHeader(lasPoints, 1, 28, {0.001, 0.001, 0.001}, {431000.0, 0, 0});
    std::uniform_int_distribution<std::int32_t> integer(-100000000, 100000000);
    for (int i = 0; i < lasPoints; ++i) {
      char record[28] = {};
      for (int axis = 0; axis < 3; ++axis) {
        const std::int32_t value = integer(random);
        std::memcpy(record + 4 * axis, &value, sizeof value);
      }
      las.append(record, sizeof record);
    }
    LasName = write("points.las", las);

    std::string text;
    char line[96];
    for (int i = 0; i < textLines; ++i) {
      std::snprintf(line, sizeof line, "%.9g,%.9g,%.9g\n", coordinate(random), coordinate(random),
                    coordinate(random));
      text += line;
    }
    GzipName = (dir / "points.csv.gz").string();
    gzFile gz = gzopen(GzipName.c_str(), "wb6");
    gzwrite(gz, text.data(), static_cast<unsigned>(text.size()));
    gzclose(gz);
  }
  ~TOpenBenchFiles() { std::filesystem::remove_all(dir); }

  std::string write(const char* Name, const std::string& Bytes) {
    const std::string path = (dir / Name).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(Bytes.data(), 1, Bytes.size(), file);
    std::fclose(file);
    return path;
  }

  std::filesystem::path dir;
  std::string PlyName, PlyRichName, LasName, GzipName;
};

const TOpenBenchFiles& files() {
  static const TOpenBenchFiles made;
  return made;
}

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void reportSpeed(benchmark::State& State, const std::string& Name, double Seconds, std::size_t Points) {
  const auto bytes = static_cast<double>(std::filesystem::file_size(Name));
  State.counters["MB/s"] = bytes / Seconds / 1e6;
  State.counters["ns/point"] = Seconds * 1e9 / double(Points);
  State.counters["points"] = double(Points);
}

// One open after another, each into a new data set, as the viewer's opens are.
void openRepeatedly(benchmark::State& State, const std::string& Name) {
  std::size_t count = 0;
  double seconds = 0;
  for (auto _ : State) {
    const double start = cpuSeconds();
    const PointSet points = OpenPointCloud(Name, 800);
    seconds += cpuSeconds() - start;
    count = points.size();
  }
  reportSpeed(State, Name, seconds / double(State.iterations()), count);
}

void BM_OpenBinaryPly(benchmark::State& State) {
  openRepeatedly(State, files().PlyName);
}

// Double coordinates with normals and colours, as scanners write them.
void BM_OpenBinaryPlyWithNormals(benchmark::State& State) {
  openRepeatedly(State, files().PlyRichName);
}

void BM_OpenLas(benchmark::State& State) {
  openRepeatedly(State, files().LasName);
}

void BM_OpenGzipText(benchmark::State& State) {
  openRepeatedly(State, files().GzipName);
}

// The floor of a gzip open: inflating the file and nothing else.
void BM_InflateOnly(benchmark::State& State) {
  const std::string& name = files().GzipName;
  std::string buffer(256 * 1024, '\0');
  double seconds = 0;
  for (auto _ : State) {
    const double start = cpuSeconds();
    gzFile gz = gzopen(name.c_str(), "rb");
    gzbuffer(gz, 256 * 1024);
    std::size_t total = 0;
    int count;
    while ((count = gzread(gz, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
      total += static_cast<std::size_t>(count);
    gzclose(gz);
    benchmark::DoNotOptimize(total);
    seconds += cpuSeconds() - start;
  }
  reportSpeed(State, name, seconds / double(State.iterations()), textLines);
}

BENCHMARK(BM_OpenBinaryPly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBinaryPlyWithNormals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGzipText)->Unit(benchmark::kMillisecond);

} // namespace
