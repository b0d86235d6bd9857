#include "comm/JPEGImage.h"

#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace stelvane {
namespace {

using testpictures::FindMarker;
using testpictures::GradientPicture;

int maxChannelDifference(const TBitmap& A, const TBitmap& B) {
  int Max = 0;
  for (int Y = 0; Y < A.Height(); ++Y)
    for (int X = 0; X < A.Width(); ++X)
      for (int Shift : {0, 8, 16})
        Max = std::max(Max,
                       std::abs(int((A.Pixel(X, Y) >> Shift) & 0xFF) - int((B.Pixel(X, Y) >> Shift) & 0xFF)));
  return Max;
}

TEST(JPEGImageTest, EncodedPictureDecodesCloseToOriginal) {
  const TBitmap Original = GradientPicture(40, 24);
  const TJPEGImage Image = TJPEGImage::FromBitmap(Original, 95);
  ASSERT_EQ(Image.Width(), 40);
  ASSERT_EQ(Image.Height(), 24);
  const auto& Data = Image.Data();
  ASSERT_GE(Data.size(), 4u);
  EXPECT_EQ(Data[0], 0xFF);
  EXPECT_EQ(Data[1], 0xD8);
  EXPECT_EQ(Data[Data.size() - 2], 0xFF);
  EXPECT_EQ(Data.back(), 0xD9);
  EXPECT_LE(maxChannelDifference(Original, Image.Bitmap()), 12);
  EXPECT_EQ(TJPEGImage::FromData(Data).Bitmap(), Image.Bitmap());
}

TEST(JPEGImageTest, QualityIsClampedToOneToHundred) {
  const TBitmap Picture = GradientPicture(32, 32);
  const auto One = TJPEGImage::FromBitmap(Picture, 1).Data();
  const auto Hundred = TJPEGImage::FromBitmap(Picture, 100).Data();
  EXPECT_EQ(TJPEGImage::FromBitmap(Picture, -5).Data(), One);
  EXPECT_EQ(TJPEGImage::FromBitmap(Picture, 1000).Data(), Hundred);
  EXPECT_LT(One.size(), Hundred.size());
}

TEST(JPEGImageTest, OutputLargerThanFirstBufferIsKeptWhole) {
  TBitmap Noise(200, 150);
  std::uint32_t State = 12345;
  for (int Y = 0; Y < Noise.Height(); ++Y)
    for (int X = 0; X < Noise.Width(); ++X) {
      State = State * 1664525u + 1013904223u;
      Noise.SetPixel(X, Y, State >> 8);
    }
  const TJPEGImage Image = TJPEGImage::FromBitmap(Noise, 100);
  EXPECT_GT(Image.Data().size(), 32u * 1024u); // the encoder starts with 16 KiB
  EXPECT_EQ(TJPEGImage::FromData(Image.Data()).Bitmap(), Image.Bitmap());
}

TEST(JPEGImageTest, EmptyPictureIsNotEncoded) {
  for (const TBitmap& Empty : {TBitmap(), TBitmap(0, 5), TBitmap(5, 0)}) {
    try {
      TJPEGImage::FromBitmap(Empty);
      ADD_FAILURE() << "an empty picture was encoded";
    } catch (const EJPEGError& Error) {
      EXPECT_STREQ(Error.what(), "Cannot encode an empty picture as JPEG");
    }
  }
}

// A valid JPEG whose frame header (SOF0) gives Height x Width and the sample Precision.
std::vector<std::uint8_t> withFrame(int Precision, int Height, int Width) {
  auto Data = TJPEGImage::FromBitmap(GradientPicture(16, 16)).Data();
  const std::size_t Frame = FindMarker(Data, 0xC0);
  Data.at(Frame + 4) = std::uint8_t(Precision);
  Data.at(Frame + 5) = std::uint8_t(Height >> 8);
  Data.at(Frame + 6) = std::uint8_t(Height);
  Data.at(Frame + 7) = std::uint8_t(Width >> 8);
  Data.at(Frame + 8) = std::uint8_t(Width);
  return Data;
}

std::vector<std::uint8_t> firstHalfOfValidJPEG() {
  auto Data = TJPEGImage::FromBitmap(GradientPicture(64, 64)).Data();
  Data.resize(Data.size() / 2);
  return Data;
}

TEST(JPEGImageTest, DefectiveDataIsRefusedWithTheReason) {
  struct Case {
    const char* Name;
    std::vector<std::uint8_t> Data;
    const char* Message;
  };
  const Case Cases[] = {
      {"empty", {}, "Invalid JPEG data: Empty input file"},
      {"not a JPEG",
       {0x89, 'P', 'N', 'G', 0, 0},
       "Invalid JPEG data: Not a JPEG file: starts with 0x89 0x50"},
      {"only the start marker", {0xFF, 0xD8}, "Invalid JPEG data: Premature end of JPEG file"},
      {"truncated", firstHalfOfValidJPEG(), "Invalid JPEG data: Premature end of JPEG file"},
      {"bad precision", withFrame(7, 16, 16), "Invalid JPEG data: Unsupported JPEG data precision 7"},
      {"no height", withFrame(8, 0, 16), "Invalid JPEG data: Empty JPEG image (DNL not supported)"},
      {"huge", withFrame(8, 60000, 60000),
       "Invalid JPEG data: 60000 x 60000 pixels exceed the limit of 33554432"},
      {"just over the limit", withFrame(8, 8192, 4097),
       "Invalid JPEG data: 4097 x 8192 pixels exceed the limit of 33554432"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    try {
      TJPEGImage::FromData(Case.Data);
      ADD_FAILURE() << "defective data was accepted";
    } catch (const EJPEGError& Error) {
      EXPECT_STREQ(Error.what(), Case.Message);
    }
  }
}

// Whatever the damage, decoding ends in a picture or an EJPEGError: never a crash or an exit.
TEST(JPEGImageTest, EveryTruncationIsRefusedAndNoSingleByteDamageCrashes) {
  const auto Valid = TJPEGImage::FromBitmap(GradientPicture(24, 16)).Data();
  for (std::size_t Length = 0; Length < Valid.size(); ++Length)
    EXPECT_THROW(TJPEGImage::FromData({Valid.begin(), Valid.begin() + std::ptrdiff_t(Length)}), EJPEGError)
        << "prefix of " << Length << " bytes";
  for (std::size_t I = 0; I < Valid.size(); ++I) {
    auto Damaged = Valid;
    Damaged[I] ^= 0xA5;
    try {
      const TJPEGImage Image = TJPEGImage::FromData(Damaged);
      EXPECT_LE(std::int64_t(Image.Width()) * Image.Height(), TJPEGImage::MaxPixels);
    } catch (const EJPEGError&) {
    }
  }
}

} // namespace
} // namespace stelvane
