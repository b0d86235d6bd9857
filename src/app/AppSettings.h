#pragma once

#include <QSettings>

#include <cstdint>

namespace stelvane {

// The viewer's settings kept between runs (the last folder, the picture's choices).
QSettings StelvaneSettings();

// The most points an open keeps, as a person set it ("Point Limit..."); 0: as many as memory holds.
std::uint64_t PointLimitSetting();
void SetPointLimitSetting(std::uint64_t Limit);

// The most megabytes of a COPC file's decoded nodes kept for drawing again ("Node Cache..."); 0:
// an eighth of the memory available.
std::uint64_t NodeCacheSetting();
void SetNodeCacheSetting(std::uint64_t Megabytes);

} // namespace stelvane
