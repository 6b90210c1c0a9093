#include "jpeg_entropy.hpp"

#include <algorithm>
#include <cstring>

#include "jpeg_block_bits.hpp"

namespace rekuper::whole {
namespace {

// How far an AC code moves on in its block: its run of zeros and the
// coefficient, sixteen for sixteen zeros; past any block for the end of
// the block (`end_of_block` plus where it came) and further still for a
// code no block may hold (a coefficient larger than the sample precision
// allows, a run of zeros without one).
constexpr unsigned end_of_block = 100, no_code = 200;

constexpr std::array<std::uint8_t, 256> advances_for(unsigned ac_limit) {
  std::array<std::uint8_t, 256> advances{};
  for (unsigned value = 0; value < 256; ++value) {
    const unsigned run = value >> 4, magnitude = value & 15;
    if (magnitude != 0)
      advances[value] = static_cast<std::uint8_t>(magnitude > ac_limit ? no_code : run + 1);
    else
      advances[value] = static_cast<std::uint8_t>(run == 0 ? end_of_block : run == 15 ? 16 : no_code);
  }
  return advances;
}

constexpr auto advances_8_bit = advances_for(10), advances_12_bit = advances_for(14);

}  // namespace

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
    if (code + static_cast<std::int32_t>(n) > (1 << length)) return std::nullopt;  // more codes than the length allows
    table.offset[length] = static_cast<std::int32_t>(index) - code;
    for (unsigned i = 0; i < n; ++i, ++index, ++code) {
      if (length > fast_bits) continue;
      const unsigned spread = 1u << (fast_bits - length);
      for (unsigned j = 0; j < spread; ++j)
        table.fast[(static_cast<unsigned>(code) << (fast_bits - length)) + j] = {
            static_cast<std::uint8_t>(length), table.values[index], static_cast<std::uint8_t>(length + (table.values[index] & 15))};
    }
    if (n != 0) table.max_code[length] = code - 1;
    code <<= 1;
  }
  used = counts + total;
  return table;
}

std::optional<std::uint8_t> entropy_bits::decode(const huffman_table& table, bool with_extra) {
  block_bits local(*this);
  const int value = local.next(table, with_extra);
  if (value < 0) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

std::uint32_t entropy_bits::bits(unsigned count) {
  block_bits local(*this);
  return local.bits(count);
}

bool entropy_bits::sequential_block(const huffman_table& dc, const huffman_table& ac, unsigned dc_limit,
                                    unsigned ac_limit) {
  block_bits local(*this);
  const int size = local.next(dc, true);
  if (size < 0 || static_cast<unsigned>(size) > dc_limit) return false;
  // Each AC code moves on by its run and coefficient; the block closes at
  // its 64th coefficient or with an end of block before it.
  const auto& advances = ac_limit == 10 ? advances_8_bit : advances_12_bit;
  unsigned k = 1;
  for (;;) {
    const int symbol = local.next(ac, true);
    if (symbol < 0) return false;
    k += advances[static_cast<std::size_t>(symbol)];
    if (k >= 64) break;
  }
  return k == 64 || (k > end_of_block && k < end_of_block + 64);
}

bool entropy_bits::load() {
  if (next_ >= reader_.size()) return false;
  block_at_ = next_;
  block_ = reader_.view(next_, static_cast<std::size_t>(std::min<std::uint64_t>(byte_reader::block_size, reader_.size() - next_)));
  in_block_ = 0;
  return !block_.empty();
}

void entropy_bits::fill() {
  while (held_ <= 56) {
    if (stop_ != stop::none) {  // zeros past the end of the data
      held_ += 8;
      pad_ += 8;
      continue;
    }
    // Eight bytes at once where none of them is FF.
    if (in_block_ + 8 <= block_.size()) {
      const std::uint64_t word = eight_bytes(block_.data() + in_block_);
      if (!has_ff(word)) {
        const unsigned count = static_cast<unsigned>(64 - held_) / 8;
        acc_ |= (word >> (64 - 8 * count)) << (64 - held_ - 8 * static_cast<int>(count));
        held_ += static_cast<int>(8 * count);
        in_block_ += count;
        next_ += count;
        continue;
      }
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
  }
}

std::optional<std::uint8_t> entropy_bits::closing_marker() {
  fill();
  const int real = held_ - pad_;
  if (stop_ != stop::marker || real < 0 || real >= 8) return std::nullopt;
  if (real > 0) {
    const std::uint64_t ones = ~std::uint64_t{0} << (64 - real);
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
  held_ = pad_ = 0;
  stop_ = stop::none;
  // The data goes on in the block held, mostly.
  if (next_ >= block_at_ && next_ - block_at_ < block_.size()) {
    in_block_ = static_cast<std::size_t>(next_ - block_at_);
  } else {
    block_ = {};
    in_block_ = 0;
  }
}

restart_point last_restart_before(byte_reader& in, std::uint64_t from, std::uint64_t limit) {
  restart_point last{from, 0};
  for (std::uint64_t at = from; at < limit;) {
    const auto block = in.view(at, static_cast<std::size_t>(std::min<std::uint64_t>(byte_reader::block_size, limit - at)));
    if (block.empty()) return last;
    const std::uint8_t* bytes = block.data();
    std::size_t i = 0;
    for (;;) {
      const void* hit = std::memchr(bytes + i, 0xFF, block.size() - i);
      if (hit == nullptr) {
        at += block.size();
        break;
      }
      const std::size_t prefix = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes);
      if (prefix + 1 == block.size()) {  // the code lies past the block: look again from the FF
        if (at + prefix + 1 >= limit || prefix == 0) return last;
        at += prefix;
        break;
      }
      const std::uint8_t code = bytes[prefix + 1];
      if (code == 0x00 || code == 0xFF) {
        i = prefix + 1;
      } else if (code >= 0xD0 && code <= 0xD7) {
        ++last.count;
        last.data_at = at + prefix + 2;
        i = prefix + 2;
      } else {
        return last;  // the data ends
      }
    }
  }
  return last;
}

}  // namespace rekuper::whole
