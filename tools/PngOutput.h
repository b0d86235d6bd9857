#pragma once

#include "raster/Bitmap.h"

#include <string>

namespace stelvane {

// Writes Picture as a 24-bit PNG file; false when the file cannot be written.
bool WritePng(const TBitmap& Picture, const std::string& FileName);

} // namespace stelvane
