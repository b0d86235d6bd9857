#pragma once

#include <cstdint>

namespace stelvane {

// An approximate median of the last five values of a stream, kept sorted as values come in:
// the prediction of a coordinate's next difference. The insertion rule alternates between the
// upper and the lower end, exactly as the encoder's does, so predictions match it.
class TStreamingMedian5 {
public:
  void Reset() noexcept {
    for (std::int32_t& v : values)
      v = 0;
    high = true;
  }

  std::int32_t Get() const noexcept { return values[2]; }

  void Add(std::int32_t V) noexcept {
    if (high) {
      if (V < values[2]) {
        values[4] = values[3];
        values[3] = values[2];
        if (V < values[0]) {
          values[2] = values[1];
          values[1] = values[0];
          values[0] = V;
        } else if (V < values[1]) {
          values[2] = values[1];
          values[1] = V;
        } else {
          values[2] = V;
        }
      } else {
        if (V < values[3]) {
          values[4] = values[3];
          values[3] = V;
        } else {
          values[4] = V;
        }
        high = false;
      }
    } else {
      if (values[2] < V) {
        values[0] = values[1];
        values[1] = values[2];
        if (values[4] < V) {
          values[2] = values[3];
          values[3] = values[4];
          values[4] = V;
        } else if (values[3] < V) {
          values[2] = values[3];
          values[3] = V;
        } else {
          values[2] = V;
        }
      } else {
        if (values[1] < V) {
          values[0] = values[1];
          values[1] = V;
        } else {
          values[0] = V;
        }
        high = true;
      }
    }
  }

private:
  std::int32_t values[5] = {0, 0, 0, 0, 0};
  bool high = true;
};

} // namespace stelvane
