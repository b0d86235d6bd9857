// Arbitrary strings into the message decoder. With the first byte odd, the rest is hex-encoded
// first, so that well-formed headers with arbitrary payloads (JPEG data included) are reached.
#include "comm/CommInterface.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace stelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::string raw(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string message = (data[0] & 1) ? BytesToHex(raw.data(), int(raw.size())) : raw;

  TCommInterface comm;
  int events = 0;
  comm.OnReal = [&](TCommInterface&, std::int32_t, double) { ++events; };
  comm.OnString = [&](TCommInterface&, std::int32_t, std::string) { ++events; };
  comm.OnTPoint = [&](TCommInterface&, std::int32_t, TPoint) { ++events; };
  comm.OnBoolean = [&](TCommInterface&, std::int32_t, bool) { ++events; };
  comm.OnInteger = [&](TCommInterface&, std::int32_t, std::int32_t) { ++events; };
  comm.OnJPeg = [&](TCommInterface&, std::int32_t, const TJPEGImage&) { ++events; };
  comm.OnBitmap = [&](TCommInterface&, std::int32_t, const TBitmap&) { ++events; };
  comm.OnCustom = [&](TCommInterface&, std::int32_t, std::uint8_t, const std::vector<std::uint8_t>&) {
    ++events;
  };
  comm.OnError = [&](TCommInterface&, std::string Str) {
    if (Str.empty()) {
      std::fprintf(stderr, "OnError without a description\n");
      std::abort();
    }
    ++events;
  };
  comm.Receive(message);
  if (events != 1) {
    std::fprintf(stderr, "%d events for one message\n", events);
    std::abort();
  }
  return 0;
}
