#pragma once

#include "common/Errors.h"
#include "raster/Bitmap.h"
#include "raster/Point.h"

#include <cstdint>
#include <string>
#include <vector>

namespace stelvane {

// A message string or payload that cannot be decoded; what() describes the fault.
class EMessageError : public EStelvaneError {
public:
  using EStelvaneError::EStelvaneError;
};

// The payload layouts of the typed message kinds (see CommInterface.h), both ways. Numbers are
// least significant byte first. Each Read... throws EMessageError when the payload does not fit.
std::vector<std::uint8_t> RealPayload(double Value);
std::vector<std::uint8_t> StringPayload(const std::string& Value);
std::vector<std::uint8_t> PointPayload(TPoint Value);
std::vector<std::uint8_t> BooleanPayload(bool Value);
std::vector<std::uint8_t> IntegerPayload(std::int32_t Value);
std::vector<std::uint8_t> BitmapPayload(const TBitmap& Value);

double ReadReal(const std::vector<std::uint8_t>& Payload);
std::string ReadString(const std::vector<std::uint8_t>& Payload);
TPoint ReadPoint(const std::vector<std::uint8_t>& Payload);
bool ReadBoolean(const std::vector<std::uint8_t>& Payload);
std::int32_t ReadInteger(const std::vector<std::uint8_t>& Payload);
TBitmap ReadBitmap(const std::vector<std::uint8_t>& Payload);

// Appends the Count low bytes of Value, least significant first.
void AppendLittleEndian(std::vector<std::uint8_t>& Bytes, std::uint64_t Value, int Count);
// Reads Count bytes at Bytes, least significant first.
std::uint64_t ReadLittleEndian(const std::uint8_t* Bytes, int Count);

} // namespace stelvane
