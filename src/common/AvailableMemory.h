#pragma once

#include <cstdint>
#include <string>

namespace stelvane {

// Bytes of memory this process can still obtain: the system's available memory, limited by the
// memory limits of its control groups and by its own address-space and data limits, less what
// it already uses of each. A guide for refusing a request before the system would have to kill
// the process; it counts no memory reclaimable only by swapping.
std::uint64_t AvailableMemoryBytes();

// The system's and the control groups' share of AvailableMemoryBytes, read from the files below
// Root ("" for the real /proc and /sys): MemAvailable of /proc/meminfo, and for each control
// group from the process's own up to the top, its limit less its usage (reclaimable file cache
// not counted as used), version 2 first, else version 1. A value not found limits nothing;
// UINT64_MAX when nothing does.
std::uint64_t SystemAvailableMemoryBytes(const std::string& Root);

} // namespace stelvane
