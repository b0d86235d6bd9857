#include "formats/laz/GpsTime11Decoder.h"

#include <cstring>

namespace stelvane {

void TGpsTime11Decoder::Start(const std::uint8_t* Item) {
  current = newest = 0;
  for (int i = 0; i < 4; ++i) {
    lastTime[i] = 0;
    lastDiff[i] = 0;
    extremeCount[i] = 0;
  }
  std::memcpy(&lastTime[0], Item, Size);
  multiplier.Reset();
  zeroDiff.Reset();
  time.Reset();
}

// A time far from the last: its upper half predicted from the last, its lower half raw. It
// starts a new sequence.
inline void TGpsTime11Decoder::decodeFull(TArithmeticDecoder& Decoder) {
  newest = (newest + 1) & 3;
  const auto upper =
      static_cast<std::uint32_t>(time.Decode(Decoder, static_cast<std::int32_t>(lastTime[current] >> 32), 8));
  lastTime[newest] = (std::uint64_t(upper) << 32) | Decoder.ReadInt();
  current = newest;
  lastDiff[current] = 0;
  extremeCount[current] = 0;
}

// A difference far from the predicted multiple becomes the new step after a few in a row.
void TGpsTime11Decoder::countExtreme(std::int32_t Diff) {
  if (++extremeCount[current] > 3) {
    lastDiff[current] = Diff;
    extremeCount[current] = 0;
  }
}

void TGpsTime11Decoder::Decode(TArithmeticDecoder& Shared, std::uint8_t* Item) {
  TArithmeticDecoder Decoder = Shared; // in registers while this item decodes
  // A switch to another sequence is followed by that sequence's own code, hence the loop.
  for (;;) {
    if (lastDiff[current] == 0) {
      const std::uint32_t code = Decoder.DecodeSymbol(zeroDiff);
      if (code == 1) {
        lastDiff[current] = time.Decode(Decoder, 0, 0);
        lastTime[current] += static_cast<std::uint64_t>(static_cast<std::int64_t>(lastDiff[current]));
        extremeCount[current] = 0;
      } else if (code == 2) {
        decodeFull(Decoder);
      } else if (code > 2) {
        current = (current + code - 2) & 3;
        continue;
      }
      break;
    }
    const std::uint32_t code = Decoder.DecodeSymbol(multiplier);
    const auto step = static_cast<std::uint32_t>(lastDiff[current]);
    if (code == 1) {
      lastTime[current] +=
          static_cast<std::uint64_t>(static_cast<std::int64_t>(time.Decode(Decoder, lastDiff[current], 1)));
      extremeCount[current] = 0;
    } else if (code < unchanged) {
      std::int32_t diff;
      if (code == 0) {
        diff = time.Decode(Decoder, 0, 7);
        countExtreme(diff);
      } else if (code < static_cast<std::uint32_t>(most)) {
        diff = time.Decode(Decoder, static_cast<std::int32_t>(code * step), code < 10 ? 2 : 3);
      } else if (code == static_cast<std::uint32_t>(most)) {
        diff = time.Decode(Decoder, static_cast<std::int32_t>(most * step), 4);
        countExtreme(diff);
      } else {
        const std::int32_t factor = most - static_cast<std::int32_t>(code);
        if (factor > least) {
          diff =
              time.Decode(Decoder, static_cast<std::int32_t>(static_cast<std::uint32_t>(factor) * step), 5);
        } else {
          diff = time.Decode(Decoder, static_cast<std::int32_t>(static_cast<std::uint32_t>(least) * step), 6);
          countExtreme(diff);
        }
      }
      lastTime[current] += static_cast<std::uint64_t>(static_cast<std::int64_t>(diff));
    } else if (code == full) {
      decodeFull(Decoder);
    } else if (code > full) {
      current = (current + code - full) & 3;
      continue;
    }
    break;
  }
  std::memcpy(Item, &lastTime[current], Size);
  Shared = Decoder;
}

} // namespace stelvane
