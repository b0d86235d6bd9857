#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/ByteSource.h"
#include "formats/LasHeader.h"
#include "formats/write/CopcHierarchy.h" // TCopcInfo, shared with the writer

namespace stelvane {

// The cube of file coordinates that the node of octree level Level at (X, Y, Z) covers.
void NodeCube(const TCopcInfo& Info, int Level, int X, int Y, int Z, double Min[3], double Max[3]) noexcept;

// Enough of a file's start to tell a COPC file: the LAS 1.4 header and its first record's header.
inline constexpr std::size_t CopcProbeBytes = 375 + 54;

// Whether a file that starts with Start (its header and first record header) is a COPC file: LAS
// 1.4 whose first record is the COPC info.
bool IsCopc(std::string_view Start) noexcept;

// The info record of the COPC file whose header is Header, read from Source. Throws EFormatError
// with the place "COPC info" when it cannot be read.
TCopcInfo ReadCopcInfo(TByteSource& Source, const TLasHeader& Header);

} // namespace stelvane
