#pragma once

#include <QString>
#include <string>

namespace stelvane {

// The one crossing between the core's Windows-1252 byte strings and Qt's Unicode text.

// Every byte maps to one character; the five bytes that Windows-1252 leaves undefined map to
// the control characters of the same number, as the Windows conversion does.
QString Cp1252ToQString(const std::string& Text);

// Characters that Windows-1252 cannot hold become "?".
std::string QStringToCp1252(const QString& Text);

} // namespace stelvane
