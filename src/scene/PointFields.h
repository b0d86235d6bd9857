#pragma once

#include <string>
#include <string_view>

namespace stelvane {

// Reads the three fields of one point-file line (its line feed removed) into x, y and the
// file's z, NaN for a "NaN" field. Returns false for a line without a comma, which holds no
// point. Throws the conversion errors of the first field that is not a number. Scratch is
// working space kept by the caller so that lines need no allocation of their own.
bool ReadPointFields(std::string_view Line, char DecimalSeparator, std::string& Scratch, double (&Values)[3]);

} // namespace stelvane
