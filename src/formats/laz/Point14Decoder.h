#pragma once

#include <array>
#include <memory>

#include "formats/laz/ArithmeticDecoder.h"
#include "formats/laz/IntegerDecoder.h"
#include "formats/laz/StreamingMedian.h"

namespace stelvane {

// The coordinates of the 30-byte core of point formats 6 to 10, item version 3, from its first
// two layers: returns and X Y, then Z. The other seven layers (class, flags, intensity, scan
// angle, user data, point source, GPS time) are never needed for the coordinates, so they are
// not decoded. Each of up to four scanner channels has its own statistics and last point.
class TPoint14Decoder {
public:
  static constexpr unsigned Size = 30;
  static constexpr unsigned Layers = 9;

  // Starts a chunk whose first record is Item, with the bytes of the returns-and-XY layer and
  // of the Z layer (empty when Z does not change within the chunk).
  void Start(const std::uint8_t* Item, const std::uint8_t* XyBegin, const std::uint8_t* XyEnd,
             const std::uint8_t* ZBegin, const std::uint8_t* ZEnd);
  // Writes the next record's X, Y and Z into Item.
  void Decode(std::uint8_t* Item);

private:
  struct TLastPoint {
    std::int32_t X, Y, Z;
    unsigned ReturnNumber, Returns;
    bool GpsTimeChanged;
  };
  // A scanner channel's statistics, made when the channel first appears in a file.
  struct TChannel {
    TChannel();
    std::array<TSymbolModel, 8> Changed;
    TSymbolModel ScannerChannel{3};
    std::array<std::unique_ptr<TSymbolModel>, 16> Returns;
    std::array<std::unique_ptr<TSymbolModel>, 16> ReturnNumber;
    TSymbolModel ReturnNumberGpsSame{13};
    TIntegerDecoder Dx{32, 2};
    TIntegerDecoder Dy{32, 22};
    TIntegerDecoder Z{32, 20};
    TStreamingMedian5 LastXDiff[12];
    TStreamingMedian5 LastYDiff[12];
    std::int32_t LastZ[8];
    TLastPoint Last;
  };

  void startChannel(unsigned Channel, const TLastPoint& From);

  TArithmeticDecoder xyLayer;
  TArithmeticDecoder zLayer;
  bool zChanges = false;
  std::array<std::unique_ptr<TChannel>, 4> channels;
  std::array<bool, 4> used{};
  unsigned current = 0;
};

} // namespace stelvane
