#pragma once
// The entropy-coded data of a JPEG scan read strictly: Huffman codes by the
// tables of DHT segments, stuffed bytes undone, the data stopping at the
// next marker. A code no table holds, a run past the end of a block or
// data that runs into the marker before the decode is done are faults:
// the bytes are not the scan's.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "byte_reader.hpp"

namespace rekuper::whole {

// One Huffman table as a DHT segment defines it: the count of codes of each
// length from 1 to 16, then their values.
class huffman_table {
 public:
  // The table at `bytes` (the counts, then the values); none where the
  // counts overflow the code space or the values run past the bytes.
  // `used` is how many bytes it took.
  static std::optional<huffman_table> from(std::span<const std::uint8_t> bytes, std::size_t& used);

  static constexpr unsigned fast_bits = 11;
  struct fast_entry {
    std::uint8_t length = 0;  // 0: a longer code, or none
    std::uint8_t value = 0;
    std::uint8_t with_extra = 0;  // the length and the extra bits its value's low four bits count
  };
  std::array<fast_entry, 1u << fast_bits> fast{};
  std::array<std::int32_t, 18> max_code{};  // per length, -1 where none
  std::array<std::int32_t, 17> offset{};    // value index minus first code, per length
  std::array<std::uint8_t, 256> values{};
};

class block_bits;

// The bits of the entropy-coded data from `at` on.
class entropy_bits {
 public:
  entropy_bits(byte_source& source, std::uint64_t at) : reader_(source), next_(at) {}

  // The value of the next Huffman code, none where no code matches. Where
  // `with_extra`, the bits that follow the code are taken too, as many as
  // the value's low four bits say (a DC difference's or AC coefficient's).
  std::optional<std::uint8_t> decode(const huffman_table& table, bool with_extra);

  // One block of a sequential scan: its DC difference, then its AC
  // coefficients to the end of the block; false on a code no table holds,
  // a size beyond the limits of the sample precision, or a run past the
  // block's 64 coefficients.
  bool sequential_block(const huffman_table& dc, const huffman_table& ac, unsigned dc_limit, unsigned ac_limit);

  // The blocks of a progressive scan (one after another for each block in
  // the scan): a DC scan's first pass (its difference's size and bits),
  // an AC scan's first pass and refinement over the coefficients
  // [first, last]. `nonzero` holds the block's coefficients known to be
  // other than zero (bit k for coefficient k), `eob_run` the blocks left
  // in a run of blocks that end at once. False on a fault.
  bool dc_first(const huffman_table& dc, unsigned dc_limit);
  bool ac_first(const huffman_table& ac, unsigned first, unsigned last, unsigned ac_limit, std::uint64_t& eob_run,
                std::uint64_t& nonzero);
  bool ac_refine(const huffman_table& ac, unsigned first, unsigned last, std::uint64_t& eob_run, std::uint64_t& nonzero);

  // The next `count` bits (at most 16) as a number.
  std::uint32_t bits(unsigned count);

  // Whether more bits were taken than the data held.
  bool overrun() const { return held_ < pad_; }
  // Whether the data stopped at the end of the source rather than a marker.
  bool at_source_end() const { return stop_ == stop::source_end; }

  // Where the next bit lies, about (to the byte).
  std::uint64_t position() const {
    const int real = held_ - pad_;
    return next_ - static_cast<std::uint64_t>(real > 0 ? (real + 7) / 8 : 0);
  }

  // After the last code before a marker: what is left are fewer than eight
  // bits, all ones, and then the marker. Its code, or none.
  std::optional<std::uint8_t> closing_marker();

  // Goes on after a restart marker that closing_marker found.
  void restart();

 private:
  friend class block_bits;
  enum class stop { none, marker, source_end };

  void fill();
  bool load();

  byte_reader reader_;
  std::span<const std::uint8_t> block_;
  std::size_t in_block_ = 0;
  std::uint64_t block_at_ = 0;
  std::uint64_t next_;       // the next byte not yet in the accumulator
  std::uint64_t acc_ = 0;    // the bits, from the top
  int held_ = 0;             // bits in the accumulator, zeros past a stop included
  int pad_ = 0;              // of them, the zeros past a stop
  stop stop_ = stop::none;
  std::uint64_t code_at_ = 0;  // where the code of the marker found by closing_marker lies
};

// The last restart marker in entropy-coded data from `from`, before
// `limit` or the marker that ends the data: where the data after it
// begins, and how many restart markers there are up to it (none: `from`).
struct restart_point {
  std::uint64_t data_at = 0;
  std::uint64_t count = 0;
};
restart_point last_restart_before(byte_reader& in, std::uint64_t from, std::uint64_t limit);

}  // namespace rekuper::whole
