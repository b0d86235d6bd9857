/*
 * Translates between typed values and hex message strings. To send, a typed method builds the
 * payload, and send wraps it with its kind and ID, spells it out through HeaderToHex and fires
 * OnSendString. To receive, HexToHeader checks and unpacks the text, decode turns the payload into
 * a value bound inside a closure, and Receive runs that closure to fire the event. An event
 * without a handler is skipped silently.
 */
#include "comm/CommInterface.h"

#include <cstdio>
#include <utility>

namespace stelvane {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
// Two digits for each of the six bytes of Kind and ID, so a message with an empty payload is
// exactly this long.
constexpr std::size_t HeaderChars = 12;

// Returns -1 for a character that is no hex digit; checkMessageText tests for it, which lets
// HexToHeader combine the results without a test of its own.
int hexValue(char Digit) {
  if (Digit >= '0' && Digit <= '9')
    return Digit - '0';
  if (Digit >= 'A' && Digit <= 'F')
    return Digit - 'A' + 10;
  if (Digit >= 'a' && Digit <= 'f')
    return Digit - 'a' + 10;
  return -1;
}

// How a faulty character reads in an error text: itself when printable, else its code.
std::string describeChar(char Char) {
  // Where char is signed, a byte such as 0xE9 would be negative and print as FFFFFFE9; going
  // through unsigned char keeps it to two digits.
  const auto Code = static_cast<unsigned char>(Char);
  if (Code >= 0x20 && Code < 0x7F)
    return std::string("'") + Char + "'";
  char Text[8];
  std::snprintf(Text, sizeof Text, "0x%02X", Code);
  return Text;
}

// Throws on the first fault found, testing length, then evenness, then the digits from the left.
// The position in the text counts from 1.
void checkMessageText(const std::string& Message) {
  if (Message.size() < HeaderChars)
    throw EMessageError("Message too short: " + std::to_string(Message.size()) +
                        " characters, a message has at least 12");
  if (Message.size() % 2 != 0)
    throw EMessageError("Message has an odd number of characters (" + std::to_string(Message.size()) +
                        "), but every byte takes two hex digits");
  for (std::size_t I = 0; I < Message.size(); ++I)
    if (hexValue(Message[I]) < 0)
      throw EMessageError("Message character " + std::to_string(I + 1) + " (" + describeChar(Message[I]) +
                          ") is not a hex digit");
}

void appendHex(std::string& Text, const std::uint8_t* Bytes, std::size_t Count) {
  for (std::size_t I = 0; I < Count; ++I) {
    Text += HexDigits[Bytes[I] >> 4];
    Text += HexDigits[Bytes[I] & 0x0F];
  }
}

// Calling an empty std::function throws std::bad_function_call, so the test is what makes each
// handler optional.
template <class Event, class... Args> void fire(const Event& Handler, Args&&... Arguments) {
  if (Handler)
    Handler(std::forward<Args>(Arguments)...);
}

} // namespace

std::string ByteToHex(std::uint8_t Byte) {
  return {HexDigits[Byte >> 4], HexDigits[Byte & 0x0F]};
}

std::string BytesToHex(const void* Bytes, int Count) {
  std::string Text;
  // Tested before the cast, since a negative Count would turn into a huge size_t.
  if (Count > 0)
    appendHex(Text, static_cast<const std::uint8_t*>(Bytes), std::size_t(Count));
  return Text;
}

// For example, Kind 260 (0x0104) with ID 1 and the payload of integer 5 gives 0401, 01000000 and
// 05000000, joined without separators.
std::string HeaderToHex(TCIHeader Header) {
  std::vector<std::uint8_t> Fields;
  AppendLittleEndian(Fields, Header.Kind, 2);
  AppendLittleEndian(Fields, std::uint32_t(Header.ID), 4);
  std::string Text;
  Text.reserve(2 * (Fields.size() + Header.Data.size()));
  appendHex(Text, Fields.data(), Fields.size());
  appendHex(Text, Header.Data.data(), Header.Data.size());
  return Text;
}

TCIHeader HexToHeader(const std::string& Message) {
  checkMessageText(Message);
  std::vector<std::uint8_t> Bytes(Message.size() / 2);
  // Each byte takes two digits, the high half first: '4' and 'F' give 4 * 16 + 15 = 79. The even
  // length checked above keeps the second index in range.
  for (std::size_t I = 0; I < Bytes.size(); ++I)
    Bytes[I] = std::uint8_t(hexValue(Message[2 * I]) << 4 | hexValue(Message[2 * I + 1]));
  TCIHeader Header;
  Header.Kind = std::uint16_t(ReadLittleEndian(Bytes.data(), 2));
  // Narrowed to 32 unsigned bits before it becomes signed, so FFFFFFFF reads back as -1.
  Header.ID = std::int32_t(std::uint32_t(ReadLittleEndian(Bytes.data() + 2, 4)));
  Header.Data.assign(Bytes.begin() + 6, Bytes.end());
  return Header;
}

std::string TCommInterface::send(std::uint16_t Kind, std::int32_t ID, std::vector<std::uint8_t> Payload) {
  std::string Message = HeaderToHex(TCIHeader{Kind, ID, std::move(Payload)});
  // The handler takes its string by value, so nothing it does to its copy alters the text returned
  // below. It runs before the caller gets that text.
  fire(OnSendString, *this, Message);
  return Message;
}

std::string TCommInterface::SendReal(std::int32_t ID, double Value) {
  return send(ckReal, ID, RealPayload(Value));
}

std::string TCommInterface::SendString(std::int32_t ID, const std::string& Value) {
  return send(ckString, ID, StringPayload(Value));
}

std::string TCommInterface::SendPoint(std::int32_t ID, TPoint Value) {
  return send(ckPoint, ID, PointPayload(Value));
}

std::string TCommInterface::SendBoolean(std::int32_t ID, bool Value) {
  return send(ckBoolean, ID, BooleanPayload(Value));
}

std::string TCommInterface::SendInteger(std::int32_t ID, std::int32_t Value) {
  return send(ckInteger, ID, IntegerPayload(Value));
}

std::string TCommInterface::SendJPeg(std::int32_t ID, const TJPEGImage& Value) {
  return send(ckJPeg, ID, Value.Data());
}

std::string TCommInterface::SendBitmap(std::int32_t ID, const TBitmap& Value) {
  return send(ckBitmap, ID, BitmapPayload(Value));
}

std::string TCommInterface::SendCustom(std::int32_t ID, std::uint8_t TypeID,
                                       const std::vector<std::uint8_t>& Value) {
  return send(TypeID, ID, Value);
}

void TCommInterface::Receive(const std::string& Message) {
  // Decode completely first, so that a handler's own exception is never taken for bad input
  // and exactly one event fires.
  std::function<void()> Deliver;
  try {
    Deliver = decode(HexToHeader(Message));
  } catch (const EStelvaneError& Error) {
    // The closure holds its own copy of the text because Error no longer exists when Deliver runs
    // after the catch block.
    Deliver = [this, Text = std::string(Error.what())] { fire(OnError, *this, Text); };
  }
  Deliver();
}

// The payload readers run in the capture lists, so a bad payload throws here, inside Receive's try
// block, and not when the closure is called later. Moving a reader into a closure's body would let
// its exception escape Receive.
std::function<void()> TCommInterface::decode(TCIHeader Header) {
  const std::int32_t ID = Header.ID;
  switch (Header.Kind) {
  case ckReal:
    return [this, ID, Value = ReadReal(Header.Data)] { fire(OnReal, *this, ID, Value); };
  case ckString:
    return [this, ID, Value = ReadString(Header.Data)] { fire(OnString, *this, ID, Value); };
  case ckPoint:
    return [this, ID, Value = ReadPoint(Header.Data)] { fire(OnTPoint, *this, ID, Value); };
  case ckBoolean:
    return [this, ID, Value = ReadBoolean(Header.Data)] { fire(OnBoolean, *this, ID, Value); };
  case ckInteger:
    return [this, ID, Value = ReadInteger(Header.Data)] { fire(OnInteger, *this, ID, Value); };
  case ckJPeg:
    return
        [this, ID, Value = TJPEGImage::FromData(std::move(Header.Data))] { fire(OnJPeg, *this, ID, Value); };
  case ckBitmap:
    return [this, ID, Value = ReadBitmap(Header.Data)] { fire(OnBitmap, *this, ID, Value); };
  default:
    // Kinds above 255 that match no case also land here and keep just their low byte: 0x0205 is
    // reported as TypeID 5. The payload is passed on unchecked.
    return [this, ID, TypeID = std::uint8_t(Header.Kind & 0xFF), Value = std::move(Header.Data)] {
      fire(OnCustom, *this, ID, TypeID, Value);
    };
  }
}

} // namespace stelvane
