#include "jpeg_entropy.hpp"

#include <algorithm>

namespace rekuper::whole {

std::optional<huffman_table> huffman_table::from(std::span<const std::uint8_t> bytes, std::size_t& used) {
  constexpr std::size_t counts = 16;
  if (bytes.size() < counts) return std::nullopt;
  std::size_t total = 0;
  for (std::size_t i = 0; i < counts; ++i) total += bytes[i];
  if (total > 256 || bytes.size() < counts + total) return std::nullopt;
  huffman_table table;
  std::copy_n(bytes.begin() + counts, total, table.values.begin());
  table.max_code.fill(-1);
  std::int32_t code = 0;
  std::size_t index = 0;
  for (unsigned length = 1; length <= 16; ++length) {
    const unsigned n = bytes[length - 1];
    table.offset[length] = static_cast<std::int32_t>(index) - code;
    for (unsigned i = 0; i < n; ++i, ++index, ++code) {
      if (length > fast_bits) continue;
      const unsigned spread = 1u << (fast_bits - length);
      for (unsigned j = 0; j < spread; ++j)
        table.fast[(static_cast<unsigned>(code) << (fast_bits - length)) + j] = {static_cast<std::uint8_t>(length), table.values[index]};
    }
    if (n != 0) table.max_code[length] = code - 1;
    if (code > (1 << length)) return std::nullopt;  // more codes than the length allows
    code <<= 1;
  }
  used = counts + total;
  return table;
}

bool entropy_bits::load() {
  if (next_ >= reader_.size()) return false;
  block_ = reader_.view(next_, static_cast<std::size_t>(std::min<std::uint64_t>(byte_reader::block_size, reader_.size() - next_)));
  in_block_ = 0;
  return !block_.empty();
}

void entropy_bits::fill() {
  while (held_ <= 56) {
    if (stop_ != stop::none) {  // zeros past the end of the data
      held_ += 8;
      continue;
    }
    if (in_block_ == block_.size() && !load()) {
      stop_ = stop::source_end;
      continue;
    }
    const std::uint8_t b = block_[in_block_];
    if (b == 0xFF) {
      if (in_block_ + 1 == block_.size() && (!load() || block_.size() < 2)) {
        stop_ = stop::source_end;
        continue;
      }
      if (block_[in_block_ + 1] != 0) {  // a marker (or fill bytes before one)
        stop_ = stop::marker;
        continue;
      }
      in_block_ += 2;
      next_ += 2;
    } else {
      ++in_block_;
      ++next_;
    }
    acc_ |= std::uint64_t{b} << (56 - held_);
    held_ += 8;
    real_ += 8;
  }
}

std::optional<std::uint8_t> entropy_bits::closing_marker() {
  fill();
  if (stop_ != stop::marker || real_ < 0 || real_ >= 8) return std::nullopt;
  if (real_ > 0) {
    const std::uint64_t ones = ~std::uint64_t{0} << (64 - real_);
    if ((acc_ & ones) != ones) return std::nullopt;
  }
  std::uint64_t at = next_ + 1;  // next_ is at the marker's FF
  for (;; ++at) {
    const auto code = reader_.u8(at);
    if (!code) return std::nullopt;
    if (*code != 0xFF) {
      code_at_ = at;
      return *code;
    }
  }
}

void entropy_bits::restart() {
  next_ = code_at_ + 1;
  acc_ = 0;
  held_ = real_ = 0;
  stop_ = stop::none;
  block_ = {};
  in_block_ = 0;
}

}  // namespace rekuper::whole
