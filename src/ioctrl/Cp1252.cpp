#include "ioctrl/Cp1252.h"

#include <array>

namespace stelvane {

namespace {

// Unicode of the bytes 0x80 to 0x9F; every other byte is its own code point (Latin-1).
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t ByteToUnicode(unsigned char Byte) {
  return Byte >= 0x80 && Byte < 0xA0 ? HighControls[Byte - 0x80] : char16_t(Byte);
}

char UnicodeToByte(char16_t Code) {
  if (Code < 0x80 || (Code >= 0xA0 && Code <= 0xFF))
    return char(Code);
  for (std::size_t i = 0; i < HighControls.size(); ++i)
    if (HighControls[i] == Code)
      return char(0x80 + i);
  return '?';
}

} // namespace

QString Cp1252ToQString(const std::string& Text) {
  QString Result;
  Result.reserve(qsizetype(Text.size()));
  for (char c : Text)
    Result.append(QChar(ByteToUnicode(static_cast<unsigned char>(c))));
  return Result;
}

std::string QStringToCp1252(const QString& Text) {
  std::string Result;
  Result.reserve(std::size_t(Text.size()));
  for (QChar c : Text)
    Result.push_back(UnicodeToByte(c.unicode()));
  return Result;
}

} // namespace stelvane
