#pragma once
// Pseudo-random bytes that are the same on every machine, for tests and
// benchmark data.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytes.hpp"

namespace rekuper::testing {

// splitmix64: small, fast and the same everywhere.
class random_bytes {
 public:
  explicit random_bytes(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
  void fill(std::uint8_t* out, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      const std::uint64_t v = next();
      std::memcpy(out + i, &v, 8);
    }
    if (i < size) {
      const std::uint64_t v = next();
      std::memcpy(out + i, &v, size - i);
    }
  }

 private:
  std::uint64_t state_;
};

// size pseudo-random bytes, the same for the same seed.
inline bytes seeded_bytes(std::size_t size, std::uint64_t seed) {
  bytes out(size);
  random_bytes(seed).fill(out.data(), size);
  return out;
}

}  // namespace rekuper::testing
