#pragma once
// An LZMA stream decoded to its end, as far as proving the end needs: the
// range coder, the literal, match and repeat symbols, and the window of
// the dictionary that matches copy from. The output itself is not kept
// beyond that window; the input is read through a byte_reader.

#include <cstdint>
#include <optional>
#include <string>

#include "byte_reader.hpp"

namespace rekuper::whole {

struct lzma_properties {
  unsigned lc = 3, lp = 0, pb = 2;  // literal context bits, literal position bits, position bits
  std::uint32_t dictionary = 0;
};

// The properties byte ((pb * 5 + lp) * 9 + lc); nothing where it cannot be.
std::optional<lzma_properties> lzma_properties_of(std::uint8_t byte, std::uint32_t dictionary);

struct lzma_stream_end {
  enum class outcome { complete, cut_off, broken, too_large };
  outcome result = outcome::broken;
  std::uint64_t end = 0;     // complete: one past the stream's last byte
  std::uint64_t at = 0;      // broken: the input offset where the data cannot be
  std::uint64_t size = 0;    // bytes decoded
  bool marker = false;       // complete: closed by the end marker (else by the stated size)
  std::string reason;        // broken: short German text
};

// Decodes the stream at `start`. With `size` the stream ends once that
// many bytes are decoded (an end marker may follow them); without, only an
// end marker closes it. too_large: a match reaches further back than the
// window this decoder keeps (the largest dictionaries).
lzma_stream_end decode_lzma(byte_reader& input, std::uint64_t start, const lzma_properties& properties,
                            std::optional<std::uint64_t> size);

}  // namespace rekuper::whole
