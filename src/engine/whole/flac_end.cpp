#include "flac_end.hpp"

#include <algorithm>
#include <array>

#include "flac_frame.hpp"
#include "msb_first_crc.hpp"

namespace rekuper::whole {

namespace {


bool is_magic(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == 'f' && bytes[1] == 'L' && bytes[2] == 'a' && bytes[3] == 'C';
}

}  // namespace

file_end flac_end(byte_source& file) {
  byte_reader in(file);
  const std::uint64_t size = in.size();
  const auto magic = in.view(0, 4);
  if (magic.size() < 4) return file_end::cut_off();
  if (!is_magic(magic)) return file_end::broken("kein FLAC-Kopf", 0);

  const flac_metadata metadata = read_flac_metadata(in);
  if (metadata.result == flac_metadata::outcome::cut_off) return file_end::cut_off();
  if (metadata.result == flac_metadata::outcome::broken)
    return file_end::broken("ungültiger Metadatenblock", metadata.at);
  const flac_stream_info& stream = metadata.stream;
  std::uint64_t at = metadata.first_frame;

  // The frames.
  std::uint64_t frames = 0, samples = 0;
  std::optional<bool> variable_blocks;
  for (;;) {
    std::array<std::uint8_t, flac_most_header> head{};
    const std::size_t held = static_cast<std::size_t>(std::min<std::uint64_t>(head.size(), size - at));
    // No sample count bounds the frames: the last byte held closes nothing.
    if (held == 0 && frames > 0 && stream.total_samples == 0) return file_end::complete_at(at, end_proof::held_end);
    if (held == 0 || !in.read(at, std::span<std::uint8_t>(head).first(held))) return file_end::cut_off();
    const auto header = flac_frame_header_at(std::span<const std::uint8_t>(head).first(held), stream);
    if (!header) {
      if (held < flac_most_header && head[0] == 0xFF) return file_end::cut_off();
      if (frames > 0 && stream.total_samples == 0) return file_end::complete_at(at, end_proof::marker);
      return file_end::broken("ungültiger FLAC-Rahmenkopf", at);
    }
    if (!variable_blocks) variable_blocks = header->variable_blocks;
    if (header->variable_blocks != *variable_blocks || header->number != (*variable_blocks ? samples : frames))
      return file_end::broken("FLAC-Rahmen außer der Reihe", at);
    const std::uint64_t next_samples = samples + header->block_size;
    const std::uint64_t next_number = *variable_blocks ? next_samples : frames + 1;
    const bool last = stream.total_samples != 0 && next_samples >= stream.total_samples;
    std::optional<std::uint64_t> next;
    if (!last) next = flac_next_frame(in, at, *header, stream, next_number);
    if (!next) {
      // The last frame, or one that no frame follows: its subframes tell
      // where it ends, its CRC-16 whether it is whole.
      std::uint64_t end = 0;
      const subframes_read got = flac_frame_end(in, at, *header, end);
      if (got == subframes_read::past_source) return file_end::cut_off();
      if (got == subframes_read::invalid) return file_end::broken("ungültiger FLAC-Rahmen", at);
      std::uint16_t crc = 0;
      for (std::uint64_t from = at; from < end;) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(byte_reader::block_size, end - from));
        const auto bytes = in.view(from, count);
        if (bytes.size() != count) return file_end::cut_off();
        crc = flac_crc16::update(crc, bytes);
        from += count;
      }
      if (crc != 0) return file_end::broken("CRC-Fehler im FLAC-Rahmen", at);
      if (last) return file_end::complete_at(end, end_proof::length);
      if (stream.total_samples == 0) {
        next = end;
      } else if (end == size) {
        return file_end::cut_off();
      } else {
        return file_end::broken("ungültiger FLAC-Rahmenkopf", end);
      }
    }
    at = *next;
    samples = next_samples;
    ++frames;
  }
}

bool starts_flac(std::span<const std::uint8_t> head) {
  // The stream information block: type 0, 34 bytes, block sizes of 16 or
  // more.
  if (head.size() < 12 || !is_magic(head) || (head[4] & 0x7F) != 0) return false;
  if ((load_u32be(head.data() + 4) & 0xFFFFFF) != flac_stream_info_length) return false;
  const std::uint16_t least = load_u16be(head.data() + 8), most = load_u16be(head.data() + 10);
  return least >= 16 && most >= least;
}

}  // namespace rekuper::whole
