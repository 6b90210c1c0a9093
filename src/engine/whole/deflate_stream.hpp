#pragma once
// A raw DEFLATE stream decoded to its end: where its final block closes (the
// byte that holds its last bit), how many bytes it gives and their CRC-32.
// The output is only kept as far as back-references need it (32 KiB of
// history); the input is read through a byte_reader, never held whole.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "byte_reader.hpp"

namespace rekuper::whole {

struct deflate_end {
  enum class outcome { complete, cut_off, broken };
  outcome result = outcome::broken;
  std::uint64_t end = 0;    // complete: one past the byte holding the final block's last bit
  std::uint64_t at = 0;     // broken: the offset of the byte where the data cannot be
  std::uint64_t size = 0;   // bytes decoded (as far as the stream went)
  std::uint32_t crc = 0;    // their CRC-32
  std::uint32_t adler = 1;  // their Adler-32, where asked for
  std::string reason;       // broken: short German text
};

// What a decode gives beyond its end, size and CRC-32.
struct deflate_extras {
  bool adler32 = false;                         // the Adler-32 of the output too (a zlib stream's)
  std::vector<std::uint8_t>* output = nullptr;  // the output itself, up to `most_output` bytes
  std::size_t most_output = 0;
};

// One decoder for many streams (the tables and the window are made once).
class deflate_decoder {
 public:
  deflate_decoder();
  ~deflate_decoder();
  deflate_decoder(const deflate_decoder&) = delete;
  deflate_decoder& operator=(const deflate_decoder&) = delete;

  // Decodes the stream that begins at `start`; it may run up to `limit`
  // (one past the last byte it may use; at most the reader's size).
  deflate_end decode(byte_reader& input, std::uint64_t start, std::uint64_t limit, const deflate_extras& extras = {});

 private:
  struct state;
  std::unique_ptr<state> state_;
};

}  // namespace rekuper::whole
