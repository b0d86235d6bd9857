#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace stelvane {

// Bytes that must be readable after a line given to ReadPointFields (its quick path reads
// numbers eight characters at a time).
inline constexpr std::size_t PointLineSlack = 8;

// Reads the three fields of one point-file line (its line feed removed) into x, y and the
// file's z, NaN for a "NaN" field. Returns false for a line without a comma, which holds no
// point. Throws the conversion errors of the first field that is not a number. Scratch is
// working space kept by the caller so that lines need no allocation of their own.
bool ReadPointFields(std::string_view Line, char DecimalSeparator, std::string& Scratch, double (&Values)[3]);

// The quick path of ReadPointFields for a block of lines [First, Last), followed by
// PointLineSlack readable bytes: reads the first line if it is of the common kind and ends with
// a line feed inside the block, and returns where the next line starts. Returns nullptr when
// that line needs ReadPointFields; Values may then have changed.
const char* ReadCommonPointLine(const char* First, const char* Last, char DecimalSeparator,
                                double (&Values)[3]);

} // namespace stelvane
