#pragma once

#include "formats/InputBuffer.h"
#include "formats/PointCollector.h"
#include "formats/SourceSize.h"

namespace stelvane {

// Reads a point cloud as delimited text: one point a line, x, y and z in its first three fields
// (further columns ignored), fields separated by commas, semicolons, tabs or runs of blanks as
// the first data line shows. Blank lines, comment lines ("#", "//") and, before the data, lines
// whose first field is not a number are skipped; "NaN" in a field lifts the pen. Numbers use
// ".", or "," in semicolon-delimited files. Throws EFormatError naming the line of a fault.
void ReadDelimitedText(TInputBuffer& Input, const TSourceSize& Size, TPointCollector& Points);

} // namespace stelvane
