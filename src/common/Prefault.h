#pragma once

#include <cstddef>

namespace stelvane {

// Asks the system to back the pages of [Data, Data + Bytes) with memory in one call, which costs
// far less than faulting them in one at a time on first write. A hint only: it may do nothing.
void PrefaultForWriting(void* Data, std::size_t Bytes) noexcept;

} // namespace stelvane
