#pragma once

#include "comm/CommPayload.h"
#include "comm/JPEGImage.h"
#include "raster/Bitmap.h"
#include "raster/Point.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace stelvane {

// Message kinds. A message is the hex text of Kind (2 bytes), ID (4 bytes) and the payload, each
// number least significant byte first; the payload runs to the end of the text.
//   ckReal     8 bytes: IEEE 754 binary64
//   ckString   the text's bytes (Windows-1252), any length, no terminator
//   ckPoint    8 bytes: X then Y, 32-bit signed each
//   ckBoolean  1 byte: 00 false, 01 true (anything else is refused)
//   ckInteger  4 bytes: 32-bit signed
//   ckJPeg     a whole JPEG file
//   ckBitmap   width, height (32-bit signed, not negative), then the pixels row by row from the
//              top, 3 bytes each: red, green, blue
// Every other kind is a custom message: its TypeID is the low byte of Kind, and SendCustom writes
// Kind = TypeID (0..255, below the typed kinds).
enum TCIKind : std::uint16_t {
  ckReal = 256,
  ckString = 257,
  ckPoint = 258,
  ckBoolean = 259,
  ckInteger = 260,
  ckJPeg = 261,
  ckBitmap = 262,
};

// The message record: the kind of value, the sender's identifier and the value's bytes.
struct TCIHeader {
  std::uint16_t Kind = 0;
  std::int32_t ID = 0;
  std::vector<std::uint8_t> Data;
};

// Two uppercase hex digits, high half first.
std::string ByteToHex(std::uint8_t Byte);
// The hex text of Count bytes in address order; empty when Count <= 0.
std::string BytesToHex(const void* Bytes, int Count);
// The message string of a record: Kind, ID, then the whole payload.
std::string HeaderToHex(TCIHeader Header);
// Reads a message string (hex digits in either case) back into a record; throws EMessageError
// on fewer than 12 characters, an odd length or a character that is not a hex digit.
TCIHeader HexToHeader(const std::string& Message);

class TCommInterface;

using TCIRealEvent = std::function<void(TCommInterface& Sender, std::int32_t ID, double Value)>;
using TCIStringEvent = std::function<void(TCommInterface& Sender, std::int32_t ID, std::string Value)>;
using TCITPointEvent = std::function<void(TCommInterface& Sender, std::int32_t ID, TPoint Value)>;
using TCIBooleanEvent = std::function<void(TCommInterface& Sender, std::int32_t ID, bool Value)>;
using TCIIntegerEvent = std::function<void(TCommInterface& Sender, std::int32_t ID, std::int32_t Value)>;
using TCIJPegEvent = std::function<void(TCommInterface& Sender, std::int32_t ID, const TJPEGImage& Value)>;
using TCIBitmapEvent = std::function<void(TCommInterface& Sender, std::int32_t ID, const TBitmap& Value)>;
using TCIOtherEvent = std::function<void(TCommInterface& Sender, std::int32_t ID, std::uint8_t TypeID,
                                         const std::vector<std::uint8_t>& Value)>;
using TCIErrorEvent = std::function<void(TCommInterface& Sender, std::string Str)>;

// The messaging component: turns typed values into message strings handed to OnSendString, and
// turns received message strings back into exactly one typed event (or OnError).
class TCommInterface {
public:
  TCIRealEvent OnReal;
  TCIStringEvent OnString;
  TCITPointEvent OnTPoint;
  TCIBooleanEvent OnBoolean;
  TCIBitmapEvent OnBitmap;
  TCIIntegerEvent OnInteger;
  TCIJPegEvent OnJPeg;
  TCIOtherEvent OnCustom;
  TCIErrorEvent OnError;
  TCIErrorEvent OnSendString;

  // Each builds the message, hands it to OnSendString and returns it.
  std::string SendReal(std::int32_t ID, double Value);
  std::string SendString(std::int32_t ID, const std::string& Value);
  std::string SendPoint(std::int32_t ID, TPoint Value);
  std::string SendBoolean(std::int32_t ID, bool Value);
  std::string SendInteger(std::int32_t ID, std::int32_t Value);
  std::string SendJPeg(std::int32_t ID, const TJPEGImage& Value);
  std::string SendBitmap(std::int32_t ID, const TBitmap& Value);
  std::string SendCustom(std::int32_t ID, std::uint8_t TypeID, const std::vector<std::uint8_t>& Value);

  // Decodes Message and calls the one event its kind selects, or OnError with what is wrong.
  void Receive(const std::string& Message);

private:
  std::string send(std::uint16_t Kind, std::int32_t ID, std::vector<std::uint8_t> Payload);
  std::function<void()> decode(TCIHeader Header);
};

} // namespace stelvane
