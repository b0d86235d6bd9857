#pragma once

#include <string>
#include <string_view>

#include "scene/Scene.h"
#include "scene/ScenePoint.h"

namespace stelvane {

// The decimal separator of the process locale (setlocale must have run); '.' when the locale's
// separator is empty or longer than one byte.
char LocaleDecimalSeparator();

// One field of a point file: exactly "NaN" gives a NaN, anything else must be a decimal number
// with DecimalSeparator. Throws EConvertError quoting Text (its start, when it is long), or
// EOverflow beyond the range of a double.
double StrToFloatOrNaN(std::string_view Text, char DecimalSeparator);

// Replaces DataPoints with the points of the file FileName, centred and scaled to the view of a
// bitmap BitmapHeight pixels high. A file that cannot be opened throws EInOutError and leaves
// DataPoints alone; later errors leave the points read so far, unscaled, among them
// EOutOfMemory when the points would need more memory than the system has available. Lines of
// any length are read in bounded memory, so an input without end runs until it is stopped.
void ImportPoints(const std::string& FileName, char DecimalSeparator, PointSet& DataPoints, int BitmapHeight);

// ImportPoints into the scene's data set: an opened cloud there gives way to the imported points
// once the import has changed them, also when it then fails.
void ImportPoints(const std::string& FileName, char DecimalSeparator, Scene& S, int BitmapHeight);

} // namespace stelvane
