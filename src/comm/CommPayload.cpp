/*
 * Converts each typed value to its payload bytes and back. Numbers pass through one pair of
 * little-endian helpers, with signed values and doubles carried as unsigned bit patterns. The
 * readers of fixed-size values check the length before touching a byte, because those helpers know
 * nothing of the payload's end; a bitmap's length is checked in two stages, as its header gives
 * the full size.
 */
#include "comm/CommPayload.h"

#include <bit>

namespace stelvane {

// The value 260 with Count 2 appends 04, then 01. Count must not exceed 8, as a shift by 64 bits
// or more is undefined.
void AppendLittleEndian(std::vector<std::uint8_t>& Bytes, std::uint64_t Value, int Count) {
  for (int I = 0; I < Count; ++I)
    Bytes.push_back(std::uint8_t(Value >> (8 * I)));
}

std::uint64_t ReadLittleEndian(const std::uint8_t* Bytes, int Count) {
  std::uint64_t Value = 0;
  // Starts at the last, most significant byte: 04 01 gives 1, then 1 * 256 + 4 = 260. The caller
  // must ensure that Count bytes are there.
  for (int I = Count - 1; I >= 0; --I)
    Value = (Value << 8) | Bytes[I];
  return Value;
}

namespace {

constexpr std::size_t BitmapHeaderSize = 8;
constexpr std::size_t BytesPerPixel = 3;

// The size must match exactly, so surplus bytes are refused just as missing ones are.
void requireSize(const std::vector<std::uint8_t>& Payload, std::size_t Size, const char* What) {
  if (Payload.size() != Size)
    throw EMessageError(std::string(What) + " message needs a payload of " + std::to_string(Size) +
                        (Size == 1 ? " byte, not " : " bytes, not ") + std::to_string(Payload.size()));
}

std::int32_t readInt32(const std::uint8_t* Bytes) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLittleEndian(Bytes, 4)));
}

} // namespace

std::vector<std::uint8_t> RealPayload(double Value) {
  std::vector<std::uint8_t> Bytes;
  // The bits are copied, not the number converted, so fractions, infinities and negative zero
  // survive the round trip.
  AppendLittleEndian(Bytes, std::bit_cast<std::uint64_t>(Value), 8);
  return Bytes;
}

// Bytes are taken as they stand, zeros included; no character conversion happens here or in
// ReadString.
std::vector<std::uint8_t> StringPayload(const std::string& Value) {
  return std::vector<std::uint8_t>(Value.begin(), Value.end());
}

std::vector<std::uint8_t> PointPayload(TPoint Value) {
  std::vector<std::uint8_t> Bytes;
  AppendLittleEndian(Bytes, std::uint32_t(Value.X), 4);
  AppendLittleEndian(Bytes, std::uint32_t(Value.Y), 4);
  return Bytes;
}

std::vector<std::uint8_t> BooleanPayload(bool Value) {
  return {std::uint8_t(Value ? 1 : 0)};
}

std::vector<std::uint8_t> IntegerPayload(std::int32_t Value) {
  std::vector<std::uint8_t> Bytes;
  AppendLittleEndian(Bytes, std::uint32_t(Value), 4);
  return Bytes;
}

std::vector<std::uint8_t> BitmapPayload(const TBitmap& Value) {
  std::vector<std::uint8_t> Bytes;
  // The factors are widened before multiplying so that a large picture does not overflow int. A 2
  // x 1 bitmap takes 8 + 3 * 2 = 14 bytes.
  Bytes.reserve(BitmapHeaderSize + BytesPerPixel * std::size_t(Value.Width()) * std::size_t(Value.Height()));
  AppendLittleEndian(Bytes, std::uint32_t(Value.Width()), 4);
  AppendLittleEndian(Bytes, std::uint32_t(Value.Height()), 4);
  for (int Y = 0; Y < Value.Height(); ++Y)
    for (int X = 0; X < Value.Width(); ++X) {
      const TColor Color = Value.Pixel(X, Y);
      // Writes bits 16 to 23 first, then 8 to 15, then 0 to 7; anything higher in Color is
      // dropped.
      Bytes.insert(Bytes.end(), {std::uint8_t(Color >> 16), std::uint8_t(Color >> 8), std::uint8_t(Color)});
    }
  return Bytes;
}

double ReadReal(const std::vector<std::uint8_t>& Payload) {
  requireSize(Payload, 8, "A real");
  return std::bit_cast<double>(ReadLittleEndian(Payload.data(), 8));
}

std::string ReadString(const std::vector<std::uint8_t>& Payload) {
  return std::string(Payload.begin(), Payload.end());
}

TPoint ReadPoint(const std::vector<std::uint8_t>& Payload) {
  requireSize(Payload, 8, "A point");
  return TPoint{readInt32(Payload.data()), readInt32(Payload.data() + 4)};
}

bool ReadBoolean(const std::vector<std::uint8_t>& Payload) {
  requireSize(Payload, 1, "A Boolean");
  // The size check above guarantees that this byte exists.
  if (Payload[0] > 1)
    throw EMessageError("A Boolean message needs the payload byte 00 or 01, not " +
                        std::to_string(Payload[0]));
  return Payload[0] == 1;
}

std::int32_t ReadInteger(const std::vector<std::uint8_t>& Payload) {
  requireSize(Payload, 4, "An integer");
  return readInt32(Payload.data());
}

TBitmap ReadBitmap(const std::vector<std::uint8_t>& Payload) {
  if (Payload.size() < BitmapHeaderSize)
    throw EMessageError("A bitmap message needs a payload of at least 8 bytes, not " +
                        std::to_string(Payload.size()));
  const std::int32_t Width = readInt32(Payload.data());
  const std::int32_t Height = readInt32(Payload.data() + 4);
  // Must precede the size calculation, where a negative number cast to unsigned would become
  // enormous.
  if (Width < 0 || Height < 0)
    throw EMessageError("A bitmap message gives the negative size " + std::to_string(Width) + " x " +
                        std::to_string(Height));
  // Even two sides of 2147483647 give about 1.38e19, which still fits 64 unsigned bits, so the
  // comparison below cannot be fooled by wraparound.
  const std::uint64_t Expected =
      BitmapHeaderSize + BytesPerPixel * std::uint64_t(Width) * std::uint64_t(Height);
  if (Payload.size() != Expected)
    throw EMessageError("A bitmap message of " + std::to_string(Width) + " x " + std::to_string(Height) +
                        " pixels needs a payload of " + std::to_string(Expected) + " bytes, not " +
                        std::to_string(Payload.size()));
  TBitmap Bitmap(Width, Height);
  // Rows follow each other without padding, so one pointer runs through the whole payload, and the
  // exact size match keeps it within bounds.
  const std::uint8_t* Pixel = Payload.data() + BitmapHeaderSize;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X, Pixel += BytesPerPixel)
      Bitmap.SetPixel(X, Y, RGB(Pixel[0], Pixel[1], Pixel[2]));
  return Bitmap;
}

} // namespace stelvane
