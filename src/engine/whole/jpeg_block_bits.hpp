#pragma once
// The accumulator of entropy_bits taken into locals for the codes of a
// block (so that the compiler keeps it in registers), given back when the
// block is done; the bytes loaded eight at a time where none is FF.

#include <cstdint>

#include "byte_order.hpp"
#include "jpeg_entropy.hpp"

namespace rekuper::whole {

inline std::uint64_t eight_bytes(const std::uint8_t* at) {
  return std::uint64_t{load_u32be(at)} << 32 | load_u32be(at + 4);
}

// Whether one of the eight bytes is FF (a zero byte in the complement).
inline bool has_ff(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  const std::uint64_t inverse = ~word;
  return ((inverse - ones) & ~inverse & highs) != 0;
}

class block_bits {
 public:
  explicit block_bits(entropy_bits& bits) : bits_(bits), acc_(bits.acc_), held_(bits.held_) {}
  block_bits(const block_bits&) = delete;
  block_bits& operator=(const block_bits&) = delete;
  ~block_bits() {
    bits_.acc_ = acc_;
    bits_.held_ = held_;
  }

  // As entropy_bits::decode; -1 where no code matches.
  int next(const huffman_table& table, bool with_extra) {
    refill();
    const auto& entry = table.fast[acc_ >> (64 - huffman_table::fast_bits)];
    if (entry.length != 0) {
      take(with_extra ? entry.with_extra : entry.length);
      return entry.value;
    }
    for (unsigned length = huffman_table::fast_bits + 1; length <= 16; ++length) {
      const auto code = static_cast<std::int32_t>(acc_ >> (64 - length));
      if (code <= table.max_code[length]) {
        const std::uint8_t value = table.values[static_cast<std::size_t>(code + table.offset[length]) & 0xFF];
        take(with_extra ? length + (value & 15u) : length);
        return value;
      }
    }
    return -1;
  }

  // The next `count` bits (at most 16) as a number.
  std::uint32_t bits(unsigned count) {
    if (count == 0) return 0;
    refill();
    const auto value = static_cast<std::uint32_t>(acc_ >> (64 - count));
    take(count);
    return value;
  }

 private:
  void take(unsigned count) {
    acc_ <<= count;
    held_ -= static_cast<int>(count);
  }

  // At least 32 bits held (zeros past the end of the data count).
  void refill() {
    if (held_ >= 32) return;
    entropy_bits& b = bits_;
    if (b.stop_ == entropy_bits::stop::none && b.in_block_ + 8 <= b.block_.size()) {
      const std::uint64_t word = eight_bytes(b.block_.data() + b.in_block_);
      if (!has_ff(word)) {
        const unsigned count = static_cast<unsigned>(64 - held_) / 8;
        acc_ |= (word >> (64 - 8 * count)) << (64 - held_ - 8 * static_cast<int>(count));
        held_ += static_cast<int>(8 * count);
        b.in_block_ += count;
        b.next_ += count;
        return;
      }
    }
    b.acc_ = acc_;
    b.held_ = held_;
    b.fill();
    acc_ = b.acc_;
    held_ = b.held_;
  }

  entropy_bits& bits_;
  std::uint64_t acc_;
  int held_;
};

}  // namespace rekuper::whole
