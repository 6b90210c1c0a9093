#pragma once
// The parts of a FLAC frame a walk needs: its header (with the CRC-8 that
// closes it), the CRC-16 that closes the frame, and the length of the
// subframes, read bit by bit where no following frame tells where a frame
// ends.

#include <cstdint>
#include <optional>
#include <span>

#include "byte_reader.hpp"

namespace rekuper::whole {

struct flac_stream_info {
  unsigned channels = 0;
  unsigned bits_per_sample = 0;
  std::uint64_t total_samples = 0;  // 0: not told
};

// The length of the stream information block, the first metadata block.
constexpr std::uint32_t flac_stream_info_length = 34;

// The metadata blocks after "fLaC", the stream information first.
struct flac_metadata {
  enum class outcome { ok, cut_off, broken };
  outcome result = outcome::broken;
  flac_stream_info stream;
  std::uint64_t first_frame = 0;  // ok: where the frames begin
  std::uint64_t at = 0;           // broken: the block that cannot be
};

flac_metadata read_flac_metadata(byte_reader& in);

struct flac_frame_header {
  bool variable_blocks = false;  // the number is a sample number, not a frame number
  std::uint64_t number = 0;
  std::uint32_t block_size = 0;
  unsigned channel_assignment = 0;  // 0-7 independent channels, 8-10 stereo with a side channel
  unsigned bits_per_sample = 0;
  std::size_t length = 0;  // header bytes, the CRC-8 included
};

// The most bytes a frame header takes.
constexpr std::size_t flac_most_header = 16;

// The header the bytes begin with, when its CRC-8 holds and it fits the
// stream.
std::optional<flac_frame_header> flac_frame_header_at(std::span<const std::uint8_t> bytes,
                                                       const flac_stream_info& stream);

// Where the frame at `frame_at` ends when another follows: at the next
// frame header (its CRC-8 right, numbered `next_number`) where the CRC-16
// of the bytes before it is 0. Reads each byte of the frame once; none when
// no such header follows before the end of the source.
std::optional<std::uint64_t> flac_next_frame(byte_reader& in, std::uint64_t frame_at, const flac_frame_header& header,
                                             const flac_stream_info& stream, std::uint64_t next_number);

enum class subframes_read { ok, past_source, invalid };

// Where the frame whose header starts at `frame_at` ends (its CRC-16
// included), from the coding of its subframes.
subframes_read flac_frame_end(byte_reader& in, std::uint64_t frame_at, const flac_frame_header& header,
                              std::uint64_t& end);

}  // namespace rekuper::whole
