#pragma once
// Adler-32 (the checksum that closes a zlib stream) over data that comes in
// pieces: adler32_update(adler32_update(1, a), b) is the checksum of a then b.

#include <cstdint>
#include <span>

namespace rekuper::whole {

inline std::uint32_t adler32_update(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
  constexpr std::uint32_t modulus = 65521;
  constexpr std::size_t most_before_reducing = 5552;  // the sums stay within 32 bits
  std::uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (!bytes.empty()) {
    const std::size_t step = bytes.size() < most_before_reducing ? bytes.size() : most_before_reducing;
    for (const std::uint8_t byte : bytes.first(step)) {
      a += byte;
      b += a;
    }
    a %= modulus;
    b %= modulus;
    bytes = bytes.subspan(step);
  }
  return b << 16 | a;
}

}  // namespace rekuper::whole
