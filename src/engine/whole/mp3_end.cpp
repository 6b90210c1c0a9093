#include "mp3_end.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "byte_reader.hpp"
#include "mpeg_audio_frame.hpp"

namespace rekuper::whole {

namespace {

constexpr std::uint64_t id3v2_header = 10;
constexpr std::uint64_t id3v1_size = 128;
constexpr std::uint64_t ape_header = 32;

bool equals(std::span<const std::uint8_t> bytes, std::string_view text) {
  return bytes.size() == text.size() && std::equal(text.begin(), text.end(), bytes.begin(),
                                                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The whole size of the ID3v2 tag the bytes begin with (header, body and
// footer), or none.
std::optional<std::uint64_t> id3v2_size(std::span<const std::uint8_t> h) {
  if (h.size() < id3v2_header || !equals(h.first(3), "ID3") || h[3] < 2 || h[3] > 4 || h[4] == 0xFF) return std::nullopt;
  std::uint64_t size = 0;
  for (int i = 6; i < 10; ++i) {
    if (h[i] & 0x80) return std::nullopt;
    size = size << 7 | h[i];
  }
  const bool footer = h[3] == 4 && (h[5] & 0x10) != 0;
  return id3v2_header + size + (footer ? id3v2_header : 0);
}

// The first byte from `at` on that is not zero (zeros some taggers leave
// between the ID3v2 tag and the first frame), or the end of the source.
std::uint64_t first_nonzero(byte_reader& in, std::uint64_t at) {
  while (at < in.size()) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(byte_reader::block_size, in.size() - at));
    const auto bytes = in.view(at, count);
    if (bytes.size() != count) return in.size();
    const auto found = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
    if (found != bytes.end()) return at + static_cast<std::uint64_t>(found - bytes.begin());
    at += count;
  }
  return at;
}

stream_counts counts_in(byte_reader& in, std::uint64_t frame_at, const mpeg_audio_frame& frame) {
  stream_counts counts;
  const auto header = in.view(frame_at, 4);
  if (header.size() < 4) return counts;
  if (frame.layer == 3) {
    const bool mpeg1 = frame.version == 3;
    const std::uint64_t side_info = mpeg1 ? (frame.mono ? 17 : 32) : (frame.mono ? 9 : 17);
    const std::uint64_t crc = (header[1] & 1) == 0 ? 2 : 0;
    const std::uint64_t tag_at = frame_at + 4 + crc + side_info;
    const auto tag = in.view(tag_at, 8);
    if (tag_at + 8 <= frame_at + frame.length && tag.size() == 8 && (equals(tag.first(4), "Xing") || equals(tag.first(4), "Info"))) {
      const std::uint32_t flags = load_u32be(tag.data() + 4);
      std::uint64_t field = tag_at + 8;
      if (flags & 1) {
        counts.frames = in.u32be(field);
        field += 4;
      }
      if (flags & 2) counts.bytes = in.u32be(field);
      return counts;
    }
  }
  const std::uint64_t vbri_at = frame_at + 4 + 32;
  const auto vbri = in.view(vbri_at, 18);
  if (vbri_at + 18 <= frame_at + frame.length && vbri.size() == 18 && equals(vbri.first(4), "VBRI")) {
    counts.bytes = load_u32be(vbri.data() + 10);
    counts.frames = load_u32be(vbri.data() + 14);
  }
  return counts;
}

// The walk of the file, noting the chain of frames in `walk`.
file_end walk_chain(byte_source& file, mp3_walk& walk) {
  byte_reader in(file);
  const std::uint64_t size = in.size();
  std::uint64_t at = 0;
  bool tagged = false;
  while (const auto tag = id3v2_size(in.view(at, id3v2_header))) {
    if (*tag > size - at) return file_end::cut_off();
    at += *tag;
    tagged = true;
  }
  if (tagged && in.view(at, 3).size() == 3 && equals(in.view(at, 3), "ID3")) return file_end::cut_off();
  if (tagged) {
    at = first_nonzero(in, at);
    if (at == size) return file_end::cut_off();  // only zeros after the tag: the frames are missing
  }

  const std::uint64_t first_at = at;
  const auto first = mpeg_audio_frame_at(in.view(at, 4));
  if (!first) {
    const auto header = in.view(at, 4);
    if (header.size() < 4) return file_end::cut_off();
    // A free-format bitrate: no header tells where its frames end.
    if (header[0] == 0xFF && (header[1] & 0xE0) == 0xE0 && (header[2] >> 4) == 0)
      return file_end::unsure("MPEG-Rahmen mit freier Bitrate");
    return file_end::broken(tagged ? "kein MPEG-Rahmen nach dem ID3-Tag" : "kein MPEG-Rahmen", at);
  }
  const stream_counts counts = counts_in(in, at, *first);
  walk.first_frame = first_at;
  walk.counts = counts;
  std::uint64_t frames = 0;
  mpeg_audio_frame frame = *first;
  for (;;) {
    if (frame.length > size - at) return file_end::cut_off();
    at += frame.length;
    ++frames;
    const auto header = in.view(at, static_cast<std::size_t>(std::min<std::uint64_t>(4, size - at)));
    const auto next = mpeg_audio_frame_at(header);
    if (!next || !next->same_stream(*first)) {
      // The last bytes of the source begin a frame header: it was cut off.
      if (header.size() < 4 && !header.empty() && header[0] == 0xFF) return file_end::cut_off();
      break;
    }
    frame = *next;
  }
  const std::uint64_t chain_end = at;
  bool tags = false;  // a tag after the frames closes them
  walk.frames = frames;
  walk.chain_end = chain_end;
  if (frames < 2 && !tagged && !counts.frames) return file_end::unsure("nur ein MPEG-Rahmen");
  if (counts.frames && frames < *counts.frames) {
    if (chain_end == size) return file_end::cut_off();
    return file_end::broken("MPEG-Rahmenkette bricht ab", chain_end);
  }
  const bool counted = counts.bytes && chain_end - first_at == *counts.bytes;

  // An APEv2 tag with its header, then an ID3v1 tag.
  const auto ape = in.view(at, ape_header);
  if (ape.size() == ape_header && equals(ape.first(8), "APETAGEX")) {
    const std::uint32_t version = load_u32le(ape.data() + 8);
    const std::uint64_t tag_size = load_u32le(ape.data() + 12);
    const std::uint32_t flags = load_u32le(ape.data() + 20);
    if ((version == 2000 || version == 1000) && (flags & 0x20000000u) != 0) {
      if (tag_size > size - at - ape_header) return file_end::cut_off();
      at += ape_header + tag_size;
      tags = true;
    }
  }
  const auto id3v1 = in.view(at, 3);
  if (id3v1.size() == 3 && equals(id3v1, "TAG")) {
    if (id3v1_size > size - at) return file_end::cut_off();
    at += id3v1_size;
    tags = true;
  }
  if (counted) return file_end::complete_at(at, end_proof::length);
  // Frames that no count bounds and no tag closes, up to the last byte
  // held: a frame may follow beyond it.
  return file_end::complete_at(at, !tags && at == size ? end_proof::held_end : end_proof::marker);
}

}  // namespace

mp3_walk walk_mp3(byte_source& file) {
  mp3_walk walk;
  walk.end = walk_chain(file, walk);
  return walk;
}

file_end mp3_end(byte_source& file) { return walk_mp3(file).end; }

bool starts_mp3(std::span<const std::uint8_t> head) {
  if (id3v2_size(head)) return true;
  return mpeg_audio_frame_at(head).has_value();
}

}  // namespace rekuper::whole
