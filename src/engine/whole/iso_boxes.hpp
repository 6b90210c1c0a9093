#pragma once
// The box headers of ISO base media files: a 32-bit size (1: a 64-bit
// size follows the type; 0: the box runs to the end of what holds it),
// then the four-character type.

#include <array>
#include <cstdint>

#include "byte_reader.hpp"

namespace rekuper::whole {

struct box {
  std::uint64_t at = 0;
  std::uint64_t end = 0;     // one past the box; the limit where its size is 0
  std::uint64_t header = 8;  // 16 with a 64-bit size
  bool to_limit = false;     // size 0: the box runs to the end of what holds it
  std::array<std::uint8_t, 4> type{};

  std::uint64_t payload() const { return at + header; }
};

enum class box_read { ok, short_header, bad_size };

// The box header at `at` inside [at, limit).
box_read read_box(byte_reader& in, std::uint64_t at, std::uint64_t limit, box& out);

}  // namespace rekuper::whole
