#pragma once

#include "scene/CloudCamera.h"
#include "scene/CloudRuns.h"

#include <cstdint>
#include <vector>

namespace stelvane {

// The blocks of Runs whose points may show in a picture Width x Height (each eye's) seen through
// Projection, a dot reaching Reach pixels from its centre, in stored order, into Blocks. A block
// is left out only when each of its points lies outside both eyes' pictures or at or behind the
// eyes' depth, as its box shows; a group's box is tested first, then its bundles', and the blocks
// of a group or bundle inside the picture are taken without a test of their own. True, with
// Blocks left empty, when every block may show, as in views this test does not know (eyes at or
// behind the screen, no near cut).
bool ChooseRunsInView(const CloudRuns& Runs, const CloudProjection& Projection, int Width, int Height,
                      int Reach, std::vector<std::uint32_t>& Blocks);

} // namespace stelvane
