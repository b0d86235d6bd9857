#include "scene/CloudRuns.h"

#include "common/ThreadPool.h"
#include "scene/CloudPoints.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace stelvane {

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr CloudRuns::Box emptyBox{{inf, inf, inf}, {-inf, -inf, -inf}};

void widen(CloudRuns::Box& B, const CloudRuns::Box& By) noexcept {
  for (int a = 0; a < 3; ++a) {
    B.Low[a] = std::min(B.Low[a], By.Low[a]);
    B.High[a] = std::max(B.High[a], By.High[a]);
  }
}

} // namespace

CloudRuns::CloudRuns(const CloudPoints& Cloud, ThreadPool* Threads) {
  const std::size_t count = Cloud.Size();
  blocks.assign((count + BlockPoints - 1) / BlockPoints, emptyBox);
  bundles.assign((blocks.size() + BundleBlocks - 1) / BundleBlocks, emptyBox);
  groups.assign((blocks.size() + GroupBlocks - 1) / GroupBlocks, emptyBox);
  static_assert(GroupBlocks % BundleBlocks == 0);
  const int parts = Threads ? std::max(1, std::min<int>(Threads->Size(), int(groups.size()))) : 1;
  // The intensities as a full draw counts them: of every point that has one.
  const bool intensities = Cloud.Attributes() & paIntensity;
  std::vector<std::unique_ptr<IntensityHistogram>> histograms(static_cast<std::size_t>(parts));
  auto job = [&](int Part) {
    if (intensities)
      histograms[std::size_t(Part)] = std::make_unique<IntensityHistogram>();
    IntensityHistogram* const histogram = histograms[std::size_t(Part)].get();
    ScenePoint points[BlockPoints];
    for (std::size_t g = groups.size() * std::size_t(Part) / std::size_t(parts),
                     end = groups.size() * std::size_t(Part + 1) / std::size_t(parts);
         g < end; ++g)
      for (std::size_t b = g * GroupBlocks; b < std::min(blocks.size(), (g + 1) * GroupBlocks); ++b) {
        const std::size_t first = b * BlockPoints, n = std::min(BlockPoints, count - first);
        Cloud.Fill(first, n, points);
        Box& box = blocks[b];
        for (std::size_t i = 0; i < n; ++i) {
          const ScenePoint& p = points[i];
          widen(box, Box{{p.X, p.Y, p.Z}, {p.X, p.Y, p.Z}});
          if (histogram && (p.Has & paIntensity))
            histogram->Add(p.Intensity);
        }
        widen(bundles[b / BundleBlocks], box);
        widen(groups[g], box);
      }
  };
  if (Threads && parts > 1)
    Threads->Run(parts, job);
  else
    job(0);
  Box all = emptyBox;
  for (const Box& group : groups)
    widen(all, group);
  if (all.Low[2] <= all.High[2])
    scales.Top = all.Low[2], scales.Bottom = all.High[2];
  if (intensities) {
    for (std::size_t part = 1; part < histograms.size(); ++part)
      histograms[0]->Merge(*histograms[part]);
    scales.IntensityLow = histograms[0]->Percentile(0.02);
    scales.IntensityHigh = histograms[0]->Percentile(0.98);
  }
}

} // namespace stelvane
