#include "jpeg_end.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "byte_reader.hpp"

namespace rekuper::whole {
namespace {

constexpr std::uint8_t marker_prefix = 0xFF;
constexpr std::uint8_t soi = 0xD8, eoi = 0xD9, sos = 0xDA, tem = 0x01, app2 = 0xE2;
constexpr std::uint8_t rst0 = 0xD0, rst7 = 0xD7;
constexpr std::uint8_t sof55 = 0xF7;  // JPEG-LS, whose scans stuff FF otherwise

constexpr std::size_t stretch = 4096;  // entropy-coded data searched at a time

bool restart(std::uint8_t code) { return code >= rst0 && code <= rst7; }

// The start of frame markers: SOF0..SOF15 but DHT (C4), JPG (C8), DAC (CC).
bool start_of_frame(std::uint8_t code) { return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC; }

// A marker that begins a segment with a length.
bool segment_marker(std::uint8_t code) { return code >= 0xC0 && code != soi && code != eoi && !restart(code) && code != 0xFF; }

// One image of a multi-picture file, as its MPF index names it: `offset`
// counted from the index's byte order mark.
struct mpf_image {
  std::uint64_t offset;
  std::uint64_t size;
};

struct mpf_index {
  std::uint64_t base = 0;  // where the byte order mark is
  std::vector<mpf_image> further;
};

// The MPF index in an APP2 segment's payload [from, to): "MPF\0", a TIFF
// header and the index IFD with the MP entries (tag B002), 16 bytes each:
// attributes, size, offset, two dependent entries. False where the index
// is not sound.
bool read_mpf_index(byte_reader& reader, std::uint64_t from, std::uint64_t to, mpf_index& index) {
  const std::uint64_t base = from + 4;
  if (to < base + 8) return false;
  const auto order = reader.view(base, 4);
  if (order.size() != 4) return false;
  const bool little = order[0] == 'I' && order[1] == 'I' && order[2] == 0x2A && order[3] == 0;
  const bool big = order[0] == 'M' && order[1] == 'M' && order[2] == 0 && order[3] == 0x2A;
  if (!little && !big) return false;
  const auto u16 = [&](std::uint64_t at) { return little ? reader.u16le(at) : reader.u16be(at); };
  const auto u32 = [&](std::uint64_t at) { return little ? reader.u32le(at) : reader.u32be(at); };
  const std::uint64_t ifd = base + *u32(base + 4);
  const auto count = u16(ifd);
  if (!count || ifd + 2 + 12u * *count > to) return false;
  index.base = base;
  for (std::uint64_t e = ifd + 2; e < ifd + 2 + 12u * *count; e += 12) {
    if (*u16(e) != 0xB002) continue;
    const std::uint64_t length = *u32(e + 4);  // UNDEFINED: bytes
    if (length % 16 != 0) return false;
    const std::uint64_t entries = base + *u32(e + 8);
    if (entries + length > to) return false;
    for (std::uint64_t at = entries; at < entries + length; at += 16) {
      const std::uint64_t size = *u32(at + 4), offset = *u32(at + 8);
      if (offset != 0) index.further.push_back({offset, size});  // the first image's offset is 0
    }
  }
  return true;
}

// Walks entropy-coded data from `at` to the marker that ends it; restart
// markers inside must come in their order. On success `at` is the offset
// of the FF right before that marker's code. The data is searched for FF
// in place, a stretch of the reader's block at a time (short, so that a
// scan that begins inside the block needs no new read).
std::optional<file_end> walk_entropy_data(byte_reader& reader, std::uint64_t& at) {
  const std::uint64_t size = reader.size();
  std::uint8_t next_restart = rst0;
  std::uint64_t pos = at;
  for (;;) {
    if (pos >= size) return file_end::cut_off();
    const auto block = reader.view(pos, static_cast<std::size_t>(std::min<std::uint64_t>(stretch, size - pos)));
    if (block.empty()) return file_end::unsure("Lesefehler");
    const std::uint8_t* bytes = block.data();
    const std::size_t count = block.size();
    std::size_t i = 0;
    for (;;) {
      const void* hit = std::memchr(bytes + i, marker_prefix, count - i);
      if (hit == nullptr) {
        pos += count;
        break;
      }
      const std::size_t prefix = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes);
      if (prefix + 1 == count) {  // the code lies in the next block
        if (pos + count == size) return file_end::cut_off();
        pos += prefix;
        break;
      }
      const std::uint8_t code = bytes[prefix + 1];
      if (code == 0 || code == marker_prefix) {  // a stuffed FF of the data, or a fill byte
        i = prefix + (code == 0 ? 2 : 1);
      } else if (restart(code)) {
        if (code != next_restart) return file_end::broken("Restart-Marker außer der Reihe", pos + prefix);
        next_restart = code == rst7 ? rst0 : static_cast<std::uint8_t>(code + 1);
        i = prefix + 2;
      } else {
        at = pos + prefix;
        return std::nullopt;
      }
    }
  }
}

// The end of the JPEG image at the source's start; where `index` is
// given, the MPF index of its APP2 segment is read into it; where
// `visitor` is, it is shown every segment.
file_end image_end(byte_source& file, mpf_index* index, jpeg_segment_visitor* visitor) {
  byte_reader reader(file);
  const std::uint64_t size = reader.size();
  const auto head = reader.view(0, static_cast<std::size_t>(std::min<std::uint64_t>(2, size)));
  if (head.size() < 2 || head[0] != marker_prefix || head[1] != soi) return file_end::unsure("Anfang nicht erkannt");
  bool frame = false, scanned = false;
  std::uint64_t pos = 2;
  for (;;) {
    const auto prefix = reader.u8(pos);
    if (!prefix) return reader.failed() ? file_end::unsure("Lesefehler") : file_end::cut_off();
    if (*prefix != marker_prefix) return file_end::broken("Marker erwartet", pos);
    std::uint64_t code_at = pos + 1;
    std::optional<std::uint8_t> code;
    while ((code = reader.u8(code_at)) && *code == marker_prefix) ++code_at;  // fill bytes
    if (!code) return reader.failed() ? file_end::unsure("Lesefehler") : file_end::cut_off();
    const std::uint64_t after = code_at + 1;
    if (*code == eoi) {
      if (!scanned) return file_end::unsure("Bild ohne Scan");  // tables only: legal, but no image
      return file_end::complete_at(after, end_proof::marker);
    }
    if (*code == tem) {
      pos = after;
      continue;
    }
    if (!segment_marker(*code)) return file_end::broken("unerwarteter Marker", code_at - 1);
    const auto length = reader.u16be(after);
    if (!length) return reader.failed() ? file_end::unsure("Lesefehler") : file_end::cut_off();
    if (*length < 2) return file_end::broken("ungültige Segmentlänge", after);
    const std::uint64_t segment_end = after + *length;
    if (segment_end > size) return file_end::cut_off();
    if (*code == sof55) return file_end::unsure("JPEG-LS");
    if (start_of_frame(*code)) frame = true;
    if (visitor != nullptr) visitor->segment(*code, after + 2, segment_end);
    if (*code == app2 && index != nullptr && *length >= 2 + 4 + 8) {
      const auto id = reader.view(after + 2, 4);
      if (id.size() == 4 && std::memcmp(id.data(), "MPF\0", 4) == 0 &&
          !read_mpf_index(reader, after + 2, segment_end, *index))
        return file_end::broken("ungültiger MPF-Index", after + 2);
    }
    pos = segment_end;
    if (*code == sos) {
      if (!frame) return file_end::broken("Scan ohne Bildkopf", code_at - 1);
      scanned = true;
      if (auto failed = walk_entropy_data(reader, pos)) return *failed;
    }
  }
}

}  // namespace

bool starts_jpeg(std::span<const std::uint8_t> head) {
  if (head.size() < 4 || head[0] != marker_prefix || head[1] != soi || head[2] != marker_prefix) return false;
  // The first segment: tables, an application segment, a comment or a frame.
  const std::uint8_t code = head[3];
  if (!segment_marker(code) || code == sos) return false;
  return head.size() < 6 || (head[4] << 8 | head[5]) >= 2;
}

file_end jpeg_image_walk(byte_source& file, jpeg_segment_visitor& visitor) { return image_end(file, nullptr, &visitor); }

file_end jpeg_end(byte_source& file) {
  mpf_index index;
  const file_end first = image_end(file, &index, nullptr);
  if (first.state != end_state::complete || index.further.empty()) return first;
  // The further images, in the order they lie; none may begin inside
  // another, so the walks together read each byte once.
  std::sort(index.further.begin(), index.further.end(),
            [](const mpf_image& a, const mpf_image& b) { return a.offset < b.offset; });
  std::uint64_t end = first.end;
  for (const mpf_image& image : index.further) {
    const std::uint64_t start = index.base + image.offset;
    if (start < end) return file_end::broken("ungültiger MPF-Index", index.base);
    if (start >= file.size() || image.size > file.size() - start) return file_end::cut_off();
    window_source rest(file, start);
    const file_end found = image_end(rest, nullptr, nullptr);
    switch (found.state) {
      case end_state::complete: end = start + std::max(found.end, image.size); break;
      case end_state::truncated: return found;
      case end_state::damaged: return file_end::broken(found.reason, start + found.at);
      case end_state::uncertain: return file_end::unsure("MPF-Bild: " + found.reason);
    }
  }
  return file_end::complete_at(end, end_proof::marker);
}

}  // namespace rekuper::whole
