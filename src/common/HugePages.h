#pragma once

#include <cstddef>

namespace stelvane {

// Asks the system to back [Data, Data + Bytes) with huge pages when it first writes there: on
// virtual machines every fault on fresh memory is costly, and huge pages need 512 times fewer.
// Only the whole huge pages inside the range are affected. A hint only: it may do nothing.
void AdviseHugePages(void* Data, std::size_t Bytes) noexcept;

} // namespace stelvane
