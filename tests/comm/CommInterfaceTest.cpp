#include "comm/CommInterface.h"

#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace stelvane {
namespace {

using testpictures::FindMarker;
using testpictures::GradientPicture;

TEST(CommInterfaceTest, SendRealGivesTheWorkedExamples) {
  struct Case {
    std::int32_t ID;
    double Value;
    const char* Message;
  };
  const Case Cases[] = {
      {3, 1.0, "000103000000000000000000F03F"},    {-3, 1.0, "0001FDFFFFFF000000000000F03F"},
      {-3, 100.0, "0001FDFFFFFF0000000000005940"}, {-65535, -0.5, "00010100FFFF000000000000E0BF"},
      {0, 0.0, "0001000000000000000000000000"},    {-1, 1.0, "0001FFFFFFFF000000000000F03F"},
  };
  TCommInterface Comm;
  std::vector<std::string> Sent;
  Comm.OnSendString = [&](TCommInterface& Sender, std::string Str) {
    EXPECT_EQ(&Sender, &Comm);
    Sent.push_back(Str);
  };
  for (const auto& Case : Cases) {
    Sent.clear();
    EXPECT_EQ(Comm.SendReal(Case.ID, Case.Value), Case.Message);
    EXPECT_EQ(Sent, std::vector<std::string>{Case.Message});
  }
}

TEST(CommInterfaceTest, SendRealWithoutHandlerStillReturnsTheMessage) {
  TCommInterface Comm;
  EXPECT_EQ(Comm.SendReal(3, 1.0), "000103000000000000000000F03F");
}

TEST(CommInterfaceTest, HexRoutines) {
  EXPECT_EQ(ByteToHex(0x00), "00");
  EXPECT_EQ(ByteToHex(0x0F), "0F");
  EXPECT_EQ(ByteToHex(0xA5), "A5");
  EXPECT_EQ(ByteToHex(0xFF), "FF");
  const std::uint8_t Bytes[] = {0x01, 0xAB, 0x00, 0xFE};
  EXPECT_EQ(BytesToHex(Bytes, 4), "01AB00FE");
  EXPECT_EQ(BytesToHex(Bytes, 0), "");
  EXPECT_EQ(BytesToHex(Bytes, -1), "");
  EXPECT_EQ(HeaderToHex(TCIHeader{0x1234, -1, {}}), "3412FFFFFFFF");
  EXPECT_EQ(HeaderToHex(TCIHeader{7, 0x01020304, {0xDE, 0xAD}}), "070004030201DEAD");
}

TEST(CommInterfaceTest, HexToHeaderReadsEitherCase) {
  const TCIHeader Header = HexToHeader("0001fdffffff000000000000f03F");
  EXPECT_EQ(Header.Kind, 256);
  EXPECT_EQ(Header.ID, -3);
  EXPECT_EQ(Header.Data, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  EXPECT_TRUE(HexToHeader("3412FFFFFFFF").Data.empty());
}

// A component whose every event appends one line naming the event, the identifier and the value.
class CommInterfaceReceiveTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto line = [this](TCommInterface& Sender, const std::string& Text) {
      EXPECT_EQ(&Sender, &Comm);
      Events.push_back(Text);
    };
    Comm.OnReal = [this, line](TCommInterface& S, std::int32_t ID, double V) {
      Real = V;
      line(S, "Real " + std::to_string(ID));
    };
    Comm.OnString = [this, line](TCommInterface& S, std::int32_t ID, std::string V) {
      String = V;
      line(S, "String " + std::to_string(ID));
    };
    Comm.OnTPoint = [this, line](TCommInterface& S, std::int32_t ID, TPoint V) {
      Point = V;
      line(S, "TPoint " + std::to_string(ID));
    };
    Comm.OnBoolean = [this, line](TCommInterface& S, std::int32_t ID, bool V) {
      line(S, "Boolean " + std::to_string(ID) + (V ? " true" : " false"));
    };
    Comm.OnInteger = [this, line](TCommInterface& S, std::int32_t ID, std::int32_t V) {
      line(S, "Integer " + std::to_string(ID) + " " + std::to_string(V));
    };
    Comm.OnJPeg = [this, line](TCommInterface& S, std::int32_t ID, const TJPEGImage& V) {
      Picture = V.Bitmap();
      Bytes = V.Data();
      line(S, "JPeg " + std::to_string(ID));
    };
    Comm.OnBitmap = [this, line](TCommInterface& S, std::int32_t ID, const TBitmap& V) {
      Picture = V;
      line(S, "Bitmap " + std::to_string(ID));
    };
    Comm.OnCustom = [this, line](TCommInterface& S, std::int32_t ID, std::uint8_t TypeID,
                                 const std::vector<std::uint8_t>& V) {
      Bytes = V;
      line(S, "Custom " + std::to_string(ID) + " type " + std::to_string(TypeID));
    };
    Comm.OnError = [this, line](TCommInterface& S, std::string Str) { line(S, "Error " + Str); };
    Comm.OnSendString = [this](TCommInterface&, std::string Str) { Comm.Receive(Str); };
  }

  TCommInterface Comm;
  std::vector<std::string> Events;
  double Real = 0;
  std::string String;
  TPoint Point;
  TBitmap Picture;
  std::vector<std::uint8_t> Bytes;
};

TEST_F(CommInterfaceReceiveTest, WorkedExampleDecodesToOnReal) {
  Comm.Receive("00010100FFFF000000000000E0BF");
  EXPECT_EQ(Events, std::vector<std::string>{"Real -65535"});
  EXPECT_EQ(Real, -0.5);
}

// Each send below goes through OnSendString straight into Receive on the same component.
TEST_F(CommInterfaceReceiveTest, RealRoundTripsBitForBit) {
  const double Values[] = {0.0,
                           -0.0,
                           1.0 / 3.0,
                           -1e308,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double Value : Values) {
    Events.clear();
    Comm.SendReal(INT32_MIN, Value);
    EXPECT_EQ(Events, std::vector<std::string>{"Real -2147483648"});
    EXPECT_EQ(std::memcmp(&Real, &Value, sizeof Value), 0) << Value;
  }
}

TEST_F(CommInterfaceReceiveTest, StringRoundTripsEveryByte) {
  for (const std::string& Value : {std::string(), std::string("60 \xB0 \xB5m"), std::string("a\0b\xFF", 4)}) {
    Events.clear();
    Comm.SendString(7, Value);
    EXPECT_EQ(Events, std::vector<std::string>{"String 7"});
    EXPECT_EQ(String, Value);
  }
}

TEST_F(CommInterfaceReceiveTest, ScalarKindsRoundTrip) {
  EXPECT_EQ(Comm.SendPoint(1, TPoint{INT32_MIN, INT32_MAX}), "020101000000"
                                                             "00000080"
                                                             "FFFFFF7F");
  EXPECT_EQ(Point, (TPoint{INT32_MIN, INT32_MAX}));
  Comm.SendPoint(2, TPoint{-5, 12});
  EXPECT_EQ(Point, (TPoint{-5, 12}));
  EXPECT_EQ(Comm.SendBoolean(3, true), "03010300000001");
  Comm.SendBoolean(4, false);
  EXPECT_EQ(Comm.SendInteger(5, -2), "040105000000"
                                     "FEFFFFFF");
  Comm.SendInteger(6, INT32_MAX);
  EXPECT_EQ(Events, (std::vector<std::string>{"TPoint 1", "TPoint 2", "Boolean 3 true", "Boolean 4 false",
                                              "Integer 5 -2", "Integer 6 2147483647"}));
}

TEST_F(CommInterfaceReceiveTest, BitmapRoundTrips) {
  TBitmap Small(2, 1);
  Small.SetPixel(0, 0, 0x123456);
  Small.SetPixel(1, 0, clCyan);
  EXPECT_EQ(Comm.SendBitmap(9, Small), "060109000000"
                                       "02000000"
                                       "01000000"
                                       "123456"
                                       "00FFFF");
  EXPECT_EQ(Picture, Small);
  const TBitmap Larger = GradientPicture(13, 7);
  Comm.SendBitmap(9, Larger);
  EXPECT_EQ(Picture, Larger);
  Comm.SendBitmap(9, TBitmap(0, 4));
  EXPECT_EQ(Picture, TBitmap(0, 4));
  EXPECT_EQ(Events, (std::vector<std::string>(3, "Bitmap 9")));
}

TEST_F(CommInterfaceReceiveTest, JPegRoundTripsItsFileData) {
  const TJPEGImage Image = TJPEGImage::FromBitmap(GradientPicture(20, 10));
  const std::string Message = Comm.SendJPeg(-8, Image);
  EXPECT_EQ(Message.substr(0, 12), "0501F8FFFFFF");
  EXPECT_EQ(Events, std::vector<std::string>{"JPeg -8"});
  EXPECT_EQ(Bytes, Image.Data());
  EXPECT_EQ(Picture, Image.Bitmap());
}

TEST_F(CommInterfaceReceiveTest, CustomKindsCarryRawPayloadAndLowByteAsType) {
  const std::vector<std::uint8_t> Payload = {0x00, 0xFF, 0x10};
  EXPECT_EQ(Comm.SendCustom(1, 0, Payload), "000001000000"
                                            "00FF10");
  Comm.SendCustom(2, 255, {});
  Comm.Receive("341202000000ABCD"); // a kind with no typed event and a high byte
  EXPECT_EQ(Events, (std::vector<std::string>{"Custom 1 type 0", "Custom 2 type 255", "Custom 2 type 52"}));
  EXPECT_EQ(Bytes, (std::vector<std::uint8_t>{0xAB, 0xCD}));
}

std::string jpegMessage(std::vector<std::uint8_t> Data) {
  return HeaderToHex(TCIHeader{ckJPeg, 1, std::move(Data)});
}

std::vector<std::uint8_t> truncatedJPEG() {
  auto Data = TJPEGImage::FromBitmap(GradientPicture(16, 16)).Data();
  Data.resize(Data.size() - 10);
  return Data;
}

std::vector<std::uint8_t> hugeJPEG() {
  auto Data = TJPEGImage::FromBitmap(GradientPicture(16, 16)).Data();
  const std::size_t Frame = FindMarker(Data, 0xC0);
  for (std::size_t I : {Frame + 5, Frame + 7}) { // 60000 x 60000
    Data.at(I) = 0xEA;
    Data.at(I + 1) = 0x60;
  }
  return Data;
}

TEST_F(CommInterfaceReceiveTest, MalformedMessagesCallOnErrorOnly) {
  struct Case {
    std::string Message;
    std::string Error;
  };
  const Case Cases[] = {
      {"", "Message too short: 0 characters, a message has at least 12"},
      {"00010300000", "Message too short: 11 characters, a message has at least 12"},
      {"0001030000000", "Message has an odd number of characters (13), but every byte takes two hex digits"},
      {"0001030000G0", "Message character 11 ('G') is not a hex digit"},
      {"000103000000 0", "Message character 13 (' ') is not a hex digit"},
      {std::string("0001030000\x01\x00", 12), "Message character 11 (0x01) is not a hex digit"},
      {"0001030000000000000000F03F", "A real message needs a payload of 8 bytes, not 7"},
      {"000103000000000000000000F03F00", "A real message needs a payload of 8 bytes, not 9"},
      {"000103000000", "A real message needs a payload of 8 bytes, not 0"},
      {"02010100000001000000", "A point message needs a payload of 8 bytes, not 4"},
      {"030101000000", "A Boolean message needs a payload of 1 byte, not 0"},
      {"0301010000000100", "A Boolean message needs a payload of 1 byte, not 2"},
      {"03010100000002", "A Boolean message needs the payload byte 00 or 01, not 2"},
      {"0401010000000100", "An integer message needs a payload of 4 bytes, not 2"},
      {"06010100000001000000", "A bitmap message needs a payload of at least 8 bytes, not 4"},
      {"060101000000FFFFFFFF01000000", "A bitmap message gives the negative size -1 x 1"},
      {"0601010000000100000001000000AABB",
       "A bitmap message of 1 x 1 pixels needs a payload of 11 bytes, not 10"},
      {"060101000000FFFFFF7FFFFFFF7F", "A bitmap message of 2147483647 x 2147483647 pixels needs a payload "
                                       "of 13835058042397261835 bytes, not 8"},
      {jpegMessage({}), "Invalid JPEG data: Empty input file"},
      {jpegMessage({0x00, 0x01}), "Invalid JPEG data: Not a JPEG file: starts with 0x00 0x01"},
      {jpegMessage(truncatedJPEG()), "Invalid JPEG data: Premature end of JPEG file"},
      {jpegMessage(hugeJPEG()), "Invalid JPEG data: 60000 x 60000 pixels exceed the limit of 33554432"},
  };
  for (const auto& Case : Cases) {
    Events.clear();
    Comm.Receive(Case.Message);
    EXPECT_EQ(Events, std::vector<std::string>{"Error " + Case.Error}) << Case.Message;
  }
}

TEST_F(CommInterfaceReceiveTest, UnassignedEventIsSkipped) {
  Comm.OnReal = nullptr;
  Comm.OnError = nullptr;
  Comm.Receive("000103000000000000000000F03F");
  Comm.Receive("zz");
  EXPECT_TRUE(Events.empty());
}

TEST_F(CommInterfaceReceiveTest, HandlerExceptionIsNotReportedAsBadInput) {
  Comm.OnReal = [](TCommInterface&, std::int32_t, double) { throw EMessageError("from the handler"); };
  EXPECT_THROW(Comm.Receive("000103000000000000000000F03F"), EMessageError);
  EXPECT_TRUE(Events.empty());
}

} // namespace
} // namespace stelvane
