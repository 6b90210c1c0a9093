#include "flac_frame.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "msb_first_crc.hpp"

namespace rekuper::whole {

namespace {

template <typename T, unsigned Width, unsigned Polynomial>
constexpr std::array<T, 256> crc_table() {
  std::array<T, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << (Width - 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & (1u << (Width - 1))) ? (crc << 1) ^ Polynomial : crc << 1;
    table[i] = static_cast<T>(crc);
  }
  return table;
}

constexpr auto crc8_table = crc_table<std::uint8_t, 8, 0x07>();

std::uint8_t crc8(std::span<const std::uint8_t> bytes) {
  std::uint8_t crc = 0;
  for (const std::uint8_t b : bytes) crc = crc8_table[crc ^ b];
  return crc;
}

// Bits of the source, most significant first, read through a window of
// its bytes. Reading past the source sets `past`.
class bit_reader {
 public:
  bit_reader(byte_reader& in, std::uint64_t byte_at) : in_(in), bit_(byte_at * 8), buffer_(window) {}

  bool past() const { return past_; }
  std::uint64_t bit_position() const { return bit_; }

  std::uint32_t bits(unsigned count) {  // count at most 32
    std::uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i) value = value << 1 | bit();
    return value;
  }
  void skip(std::uint64_t count) {
    bit_ += count;
    if ((bit_ + 7) / 8 > in_.size()) past_ = true;
  }
  // The zero bits before the next one bit (the one bit read too).
  std::uint64_t unary() {
    std::uint64_t zeros = 0;
    while (!past_) {
      if (!load()) break;
      const std::uint8_t byte = buffer_[static_cast<std::size_t>(bit_ / 8 - start_)];
      const unsigned used = static_cast<unsigned>(bit_ % 8);
      const std::uint8_t rest = static_cast<std::uint8_t>(byte << used);
      if (rest == 0) {
        zeros += 8 - used;
        bit_ += 8 - used;
        continue;
      }
      const unsigned leading = static_cast<unsigned>(__builtin_clz(static_cast<unsigned>(rest)) - 24);
      zeros += leading;
      bit_ += leading + 1;
      return zeros;
    }
    return zeros;
  }

 private:
  static constexpr std::size_t window = 64 * 1024;

  bool load() {
    const std::uint64_t byte = bit_ / 8;
    if (byte >= start_ && byte < start_ + held_) return true;
    if (byte >= in_.size()) {
      past_ = true;
      return false;
    }
    const std::uint64_t left = in_.size() - byte;
    held_ = left < window ? static_cast<std::size_t>(left) : window;
    start_ = byte;
    if (!in_.read(byte, std::span<std::uint8_t>(buffer_).first(held_))) {
      held_ = 0;
      past_ = true;
      return false;
    }
    return true;
  }
  unsigned bit() {
    if (past_ || !load()) return 0;
    const std::uint8_t byte = buffer_[static_cast<std::size_t>(bit_ / 8 - start_)];
    const unsigned value = (byte >> (7 - bit_ % 8)) & 1;
    ++bit_;
    return value;
  }

  byte_reader& in_;
  std::uint64_t bit_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t start_ = 0;
  std::size_t held_ = 0;
  bool past_ = false;
};

// The residual of a predicted subframe: partitions of Rice codes.
bool skip_residual(bit_reader& bits, std::uint32_t block_size, unsigned order) {
  const unsigned method = bits.bits(2);
  if (method > 1) return false;
  const unsigned parameter_bits = method == 0 ? 4 : 5;
  const std::uint32_t escape = (1u << parameter_bits) - 1;
  const unsigned partition_order = bits.bits(4);
  const std::uint32_t partitions = 1u << partition_order;
  if (block_size % partitions != 0 || (block_size >> partition_order) < order) return false;
  for (std::uint32_t p = 0; p < partitions && !bits.past(); ++p) {
    const std::uint32_t samples = (block_size >> partition_order) - (p == 0 ? order : 0);
    const std::uint32_t parameter = bits.bits(parameter_bits);
    if (parameter == escape) {
      bits.skip(std::uint64_t{bits.bits(5)} * samples);
      continue;
    }
    for (std::uint32_t s = 0; s < samples && !bits.past(); ++s) {
      bits.unary();
      bits.skip(parameter);
    }
  }
  return true;
}

bool skip_subframe(bit_reader& bits, std::uint32_t block_size, unsigned sample_bits) {
  if (bits.bits(1) != 0) return false;
  const unsigned type = bits.bits(6);
  if (bits.bits(1) != 0) {
    const std::uint64_t wasted = bits.unary() + 1;
    if (wasted >= sample_bits) return false;
    sample_bits -= static_cast<unsigned>(wasted);
  }
  if (type == 0) {
    bits.skip(sample_bits);
  } else if (type == 1) {
    bits.skip(std::uint64_t{sample_bits} * block_size);
  } else if (type >= 8 && type <= 12) {
    const unsigned order = type - 8;
    bits.skip(std::uint64_t{order} * sample_bits);
    return skip_residual(bits, block_size, order);
  } else if (type >= 32) {
    const unsigned order = type - 31;
    bits.skip(std::uint64_t{order} * sample_bits);
    const unsigned precision = bits.bits(4);
    if (precision == 15) return false;
    bits.skip(5 + std::uint64_t{order} * (precision + 1));
    return skip_residual(bits, block_size, order);
  } else {
    return false;
  }
  return true;
}

}  // namespace

flac_metadata read_flac_metadata(byte_reader& in) {
  constexpr std::uint64_t block_header = 4;
  constexpr unsigned invalid_block_type = 127;
  flac_metadata read;
  const std::uint64_t size = in.size();
  std::uint64_t at = 4;
  for (bool last = false, first = true; !last; first = false) {
    const auto header = in.u32be(at);
    if (!header) {
      read.result = flac_metadata::outcome::cut_off;
      return read;
    }
    last = (*header >> 31) != 0;
    const unsigned type = (*header >> 24) & 0x7F;
    const std::uint32_t length = *header & 0xFFFFFF;
    if (type == invalid_block_type || first != (type == 0) || (type == 0 && length != flac_stream_info_length)) {
      read.at = at;
      return read;
    }
    if (length > size - at - block_header) {
      read.result = flac_metadata::outcome::cut_off;
      return read;
    }
    if (type == 0) {
      const auto info = in.view(at + block_header, flac_stream_info_length);
      // Sample rate (20 bits), channels - 1 (3), bits per sample - 1 (5),
      // total samples (36), from byte 10 of the block.
      const std::uint64_t packed =
          static_cast<std::uint64_t>(load_u32be(info.data() + 10)) << 32 | load_u32be(info.data() + 14);
      read.stream.channels = static_cast<unsigned>((packed >> 41) & 7) + 1;
      read.stream.bits_per_sample = static_cast<unsigned>((packed >> 36) & 31) + 1;
      read.stream.total_samples = packed & 0xFFFFFFFFFull;
    }
    at += block_header + length;
  }
  read.result = flac_metadata::outcome::ok;
  read.first_frame = at;
  return read;
}

std::optional<flac_frame_header> flac_frame_header_at(std::span<const std::uint8_t> h,
                                                       const flac_stream_info& stream) {
  if (h.size() < 5 || h[0] != 0xFF || (h[1] & 0xFE) != 0xF8) return std::nullopt;
  flac_frame_header header;
  header.variable_blocks = (h[1] & 1) != 0;
  const unsigned size_code = h[2] >> 4, rate_code = h[2] & 0xF;
  header.channel_assignment = h[3] >> 4;
  const unsigned bits_code = (h[3] >> 1) & 7;
  if (size_code == 0 || rate_code == 15 || header.channel_assignment > 10 || bits_code == 3 || (h[3] & 1) != 0)
    return std::nullopt;
  constexpr unsigned bits_by_code[] = {0, 8, 12, 0, 16, 20, 24, 32};
  header.bits_per_sample = bits_code == 0 ? stream.bits_per_sample : bits_by_code[bits_code];
  const unsigned channels = header.channel_assignment < 8 ? header.channel_assignment + 1 : 2;
  if (header.bits_per_sample != stream.bits_per_sample || channels != stream.channels) return std::nullopt;

  // The frame or sample number, coded as UTF-8 codes its characters.
  std::size_t at = 4;
  const std::uint8_t lead = h[at++];
  unsigned extra = 0;
  std::uint64_t number;
  if (lead < 0x80) number = lead;
  else if ((lead & 0xE0) == 0xC0) extra = 1, number = lead & 0x1F;
  else if ((lead & 0xF0) == 0xE0) extra = 2, number = lead & 0x0F;
  else if ((lead & 0xF8) == 0xF0) extra = 3, number = lead & 0x07;
  else if ((lead & 0xFC) == 0xF8) extra = 4, number = lead & 0x03;
  else if ((lead & 0xFE) == 0xFC) extra = 5, number = lead & 0x01;
  else if (lead == 0xFE && header.variable_blocks) extra = 6, number = 0;
  else return std::nullopt;
  for (unsigned i = 0; i < extra; ++i) {
    if (at >= h.size() || (h[at] & 0xC0) != 0x80) return std::nullopt;
    number = number << 6 | (h[at++] & 0x3F);
  }
  header.number = number;

  const std::size_t size_bytes = size_code == 6 ? 1 : size_code == 7 ? 2 : 0;
  const std::size_t rate_bytes = rate_code == 12 ? 1 : (rate_code == 13 || rate_code == 14) ? 2 : 0;
  if (at + size_bytes + rate_bytes + 1 > h.size()) return std::nullopt;
  if (size_code == 1) header.block_size = 192;
  else if (size_code <= 5) header.block_size = 576u << (size_code - 2);
  else if (size_code == 6) header.block_size = h[at] + 1u;
  else if (size_code == 7) header.block_size = (h[at] << 8 | h[at + 1]) + 1u;
  else header.block_size = 256u << (size_code - 8);
  at += size_bytes + rate_bytes;
  if (crc8(h.first(at)) != h[at]) return std::nullopt;
  header.length = at + 1;
  return header;
}

std::optional<std::uint64_t> flac_next_frame(byte_reader& in, std::uint64_t frame_at, const flac_frame_header& header,
                                             const flac_stream_info& stream, std::uint64_t next_number) {
  const std::uint64_t size = in.size();
  const std::uint64_t earliest = frame_at + header.length + 2;  // the header and the CRC-16 at least
  std::uint16_t crc = 0;
  // Pieces that grow from a few KiB (a frame's usual size) to a block.
  std::size_t piece = 8 * 1024;
  for (std::uint64_t at = frame_at; at < size; piece = std::min(piece * 2, byte_reader::block_size)) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(piece, size - at));
    auto bytes = in.view(at, count);
    if (bytes.size() != count) return std::nullopt;
    // Every frame header begins with 0xFF: the CRC runs in bulk from one
    // such byte to the next.
    for (std::size_t i = 0; i < count;) {
      const auto* found = static_cast<const std::uint8_t*>(std::memchr(bytes.data() + i, 0xFF, count - i));
      const std::size_t j = found != nullptr ? static_cast<std::size_t>(found - bytes.data()) : count;
      crc = flac_crc16::update(crc, bytes.subspan(i, j - i));
      if (j == count) break;
      const std::uint64_t candidate = at + j;
      if (crc == 0 && candidate >= earliest) {
        std::array<std::uint8_t, flac_most_header> head{};
        const std::size_t held = static_cast<std::size_t>(std::min<std::uint64_t>(head.size(), size - candidate));
        if (j + held <= count) {
          std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(j), held, head.begin());
        } else {
          // The header runs past the piece: read it, then the piece again.
          if (!in.read(candidate, std::span<std::uint8_t>(head).first(held))) return std::nullopt;
          bytes = in.view(at, count);
          if (bytes.size() != count) return std::nullopt;
        }
        const auto next = flac_frame_header_at(std::span<const std::uint8_t>(head).first(held), stream);
        if (next && next->variable_blocks == header.variable_blocks && next->number == next_number) return candidate;
      }
      crc = flac_crc16::step(crc, 0xFF);
      i = j + 1;
    }
    at += count;
  }
  return std::nullopt;
}

subframes_read flac_frame_end(byte_reader& in, std::uint64_t frame_at, const flac_frame_header& header,
                              std::uint64_t& end) {
  bit_reader bits(in, frame_at + header.length);
  const unsigned channels = header.channel_assignment < 8 ? header.channel_assignment + 1 : 2;
  for (unsigned channel = 0; channel < channels; ++channel) {
    // The side channel of a stereo pair carries one bit more.
    const bool side = (header.channel_assignment == 8 && channel == 1) ||
                      (header.channel_assignment == 9 && channel == 0) ||
                      (header.channel_assignment == 10 && channel == 1);
    const bool fine = skip_subframe(bits, header.block_size, header.bits_per_sample + (side ? 1 : 0));
    if (bits.past()) return subframes_read::past_source;
    if (!fine) return subframes_read::invalid;
  }
  end = (bits.bit_position() + 7) / 8 + 2;
  if (end > in.size()) return subframes_read::past_source;
  return subframes_read::ok;
}

}  // namespace rekuper::whole
