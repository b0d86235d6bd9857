#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace stelvane {

// The value of type T stored at Bytes in the given byte order (any alignment).
template <typename T, std::endian Order> inline T LoadValue(const char* Bytes) noexcept {
  static_assert(std::is_arithmetic_v<T>);
  if constexpr (Order == std::endian::native || sizeof(T) == 1) {
    T value;
    std::memcpy(&value, Bytes, sizeof value);
    return value;
  } else {
    using TBits = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                     std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint16_t>>;
    TBits bits;
    std::memcpy(&bits, Bytes, sizeof bits);
    if constexpr (sizeof(T) == 8)
      bits = __builtin_bswap64(bits);
    else if constexpr (sizeof(T) == 4)
      bits = __builtin_bswap32(bits);
    else
      bits = __builtin_bswap16(bits);
    return std::bit_cast<T>(bits);
  }
}

template <typename T> inline T LoadLittle(const char* Bytes) noexcept {
  return LoadValue<T, std::endian::little>(Bytes);
}

} // namespace stelvane
