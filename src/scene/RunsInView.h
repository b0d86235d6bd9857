#pragma once

#include "scene/CloudCamera.h"
#include "scene/CloudRuns.h"

#include <cstdint>
#include <vector>

namespace stelvane {

// The blocks of Runs whose points may show in a picture Width x Height (each eye's) seen through
// Projection, a dot reaching Reach pixels from its centre, in stored order, into Blocks. A block
// is left out only when its box lies wholly outside both eyes' pictures or wholly at or behind
// the eyes' depth; a group's box is tested first, and the blocks of a group inside the picture
// are taken without a test of their own.
void ChooseRunsInView(const CloudRuns& Runs, const CloudProjection& Projection, int Width, int Height,
                      int Reach, std::vector<std::uint32_t>& Blocks);

} // namespace stelvane
