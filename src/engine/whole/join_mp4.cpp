#include "join_mp4.hpp"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "byte_order.hpp"
#include "fourcc.hpp"
#include "iso_boxes.hpp"
#include "mpeg_audio_frame.hpp"

namespace rekuper::whole {
namespace {

// The evidence a piece needs: a wrong piece passes by chance at most
// 2^-12 (1 in 4,096), which for the three candidates a step may have
// keeps within 1 in 1,000.
constexpr unsigned needed_bits = 12;

// What a box header that the walk lands on in a piece is worth: its type
// one of a few dozen known ones out of 2^32.
constexpr unsigned landed_box_bits = 27;

// An MPEG audio header: eleven sync bits, then fields with reserved values
// and a frame length that must be the sample's size.
constexpr unsigned audio_header_bits = 12;

enum class framing { none, avc, hevc, mpeg_audio };

struct track_framing {
  framing kind = framing::none;
  unsigned length_size = 0;  // of a NAL unit's length field
};

// The first child of `parent` of this type, its children from `first` on.
std::optional<box> child(byte_reader& in, const box& parent, std::uint64_t first, std::string_view type) {
  for (std::uint64_t at = first; at < parent.end;) {
    box found;
    if (read_box(in, at, parent.end, found) != box_read::ok || found.to_limit || found.end > parent.end) return std::nullopt;
    if (same_fourcc(found.type, type)) return found;
    at = found.end;
  }
  return std::nullopt;
}

std::optional<box> path(byte_reader& in, box from, std::initializer_list<std::string_view> types) {
  for (std::string_view type : types) {
    const auto next = child(in, from, from.payload(), type);
    if (!next) return std::nullopt;
    from = *next;
  }
  return from;
}

// A descriptor's length in an elementary stream descriptor: up to four
// bytes of seven bits each, the high bit telling that another follows.
std::optional<std::uint64_t> descriptor_length(byte_reader& in, std::uint64_t& at) {
  std::uint64_t length = 0;
  for (int i = 0; i < 4; ++i) {
    const auto b = in.u8(at++);
    if (!b) return std::nullopt;
    length = length << 7 | (*b & 0x7F);
    if (!(*b & 0x80)) return length;
  }
  return std::nullopt;
}

// The object type of an MPEG-4 audio sample entry's decoder configuration.
std::optional<std::uint8_t> object_type(byte_reader& in, const box& esds) {
  std::uint64_t at = esds.payload() + 4;  // version and flags
  if (in.u8(at++) != std::uint8_t{0x03} || !descriptor_length(in, at)) return std::nullopt;
  const auto flags = in.u8(at + 2);
  if (!flags) return std::nullopt;
  at += 3;
  if (*flags & 0x80) at += 2;  // the stream it depends on
  if (*flags & 0x40) {         // a URL, its length first
    const auto url = in.u8(at);
    if (!url) return std::nullopt;
    at += 1u + *url;
  }
  if (*flags & 0x20) at += 2;  // the clock reference stream
  if (in.u8(at++) != std::uint8_t{0x04} || !descriptor_length(in, at)) return std::nullopt;
  return in.u8(at);
}

// How the samples of a track are framed, from its only sample description.
track_framing framing_of(byte_reader& in, const box& stsd) {
  if (in.u32be(stsd.payload() + 4) != std::uint32_t{1}) return {};
  box entry;
  if (read_box(in, stsd.payload() + 8, stsd.end, entry) != box_read::ok || entry.to_limit || entry.end > stsd.end)
    return {};
  constexpr std::uint64_t visual_fields = 8 + 70, sound_fields = 8 + 20;
  if (same_fourcc(entry.type, "avc1") || same_fourcc(entry.type, "avc3")) {
    const auto config = child(in, entry, entry.payload() + visual_fields, "avcC");
    const auto lengths = config ? in.u8(config->payload() + 4) : std::nullopt;
    if (!lengths || (*lengths & 3) == 2) return {};  // three bytes: not allowed
    return {framing::avc, (*lengths & 3) + 1u};
  }
  if (same_fourcc(entry.type, "hvc1") || same_fourcc(entry.type, "hev1")) {
    const auto config = child(in, entry, entry.payload() + visual_fields, "hvcC");
    const auto lengths = config ? in.u8(config->payload() + 21) : std::nullopt;
    if (!lengths || (*lengths & 3) == 2) return {};
    return {framing::hevc, (*lengths & 3) + 1u};
  }
  if (same_fourcc(entry.type, ".mp3")) return {framing::mpeg_audio, 0};
  if (same_fourcc(entry.type, "mp4a") && in.u16be(entry.payload() + 8) == std::uint16_t{0}) {
    const auto esds = child(in, entry, entry.payload() + sound_fields, "esds");
    const auto type = esds ? object_type(in, *esds) : std::nullopt;
    if (type == std::uint8_t{0x69} || type == std::uint8_t{0x6B}) return {framing::mpeg_audio, 0};  // MPEG-2, MPEG-1 audio
  }
  return {};
}

enum class checked { ok, failed, unreadable };

// The samples of the joined file's tracks, checked where they lie in the
// pieces; the evidence each part gained is summed in `bits`.
class sample_checks {
 public:
  sample_checks(joined_source& file, std::uint64_t held, bool closed)
      : file_(file), held_(held), closed_(closed), bits_(file.starts().size(), 0) {}

  std::uint64_t first_piece() const { return file_.starts().size() > 1 ? file_.starts()[1] : file_.size(); }

  void credit(std::uint64_t at, unsigned bits) {
    const auto starts = file_.starts();
    const auto part = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
    bits_[part] += bits;
  }

  bool every_piece_proven() const {
    return std::all_of(bits_.begin() + 1, bits_.end(), [](unsigned bits) { return bits >= needed_bits; });
  }

  checked sample(const track_framing& framing, std::uint64_t at, std::uint64_t size) {
    if (at + size <= first_piece()) return checked::ok;  // the head's own
    if (size > held_ || at > held_ - size) return closed_ ? checked::failed : checked::ok;  // not held yet
    return framing.kind == framing::mpeg_audio ? audio_frame(at, size) : nal_units(framing, at, at + size);
  }

 private:
  checked audio_frame(std::uint64_t at, std::uint64_t size) {
    std::uint8_t header[4];
    if (size < 4 || !file_.read(at, header)) return checked::failed;
    const auto frame = mpeg_audio_frame_at(header);
    if (!frame || frame->length != size) return checked::failed;
    if (at >= first_piece()) credit(at, audio_header_bits);
    return checked::ok;
  }

  // NAL units one after another, each its length in `length_size` bytes,
  // then a header whose forbidden bit is clear, filling the sample exactly.
  checked nal_units(const track_framing& framing, std::uint64_t at, std::uint64_t end) {
    const unsigned l = framing.length_size;
    const unsigned header_size = framing.kind == framing::hevc ? 2 : 1;
    while (at < end) {
      std::uint8_t field[6];
      if (end - at < l + header_size || !file_.read(at, std::span(field, l + header_size))) return checked::failed;
      std::uint64_t length = 0;
      for (unsigned i = 0; i < l; ++i) length = length << 8 | field[i];
      const std::uint8_t* header = field + l;
      if (length < header_size || length > end - at - l || (header[0] & 0x80)) return checked::failed;
      if (framing.kind == framing::avc && (header[0] & 0x1F) == 0) return checked::failed;  // unspecified
      if (framing.kind == framing::hevc && (header[1] & 0x07) == 0) return checked::failed;  // temporal id plus one
      // A length in a wrong piece fits what is left of the sample by chance
      // only: 8 * l bits less what the room left allows, and the forbidden bit.
      if (at >= first_piece()) {
        const unsigned room = static_cast<unsigned>(std::bit_width(end - at));
        credit(at, (8 * l > room ? 8 * l - room : 0) + 1);
      }
      at += l + length;
    }
    return checked::ok;
  }

  joined_source& file_;
  std::uint64_t held_;
  bool closed_;
  std::vector<unsigned> bits_;
};

// The samples of one track, chunk by chunk as its sample-to-chunk table
// groups them.
checked track_samples(joined_source& file, byte_reader& tables, const box& stbl, sample_checks& checks) {
  const auto stsd = child(tables, stbl, stbl.payload(), "stsd");
  const auto stsz = child(tables, stbl, stbl.payload(), "stsz");
  const auto stsc = child(tables, stbl, stbl.payload(), "stsc");
  auto offsets = child(tables, stbl, stbl.payload(), "stco");
  const bool wide = !offsets;
  if (wide) offsets = child(tables, stbl, stbl.payload(), "co64");
  if (!stsd || !stsz || !stsc || !offsets) return checked::unreadable;
  const track_framing framing = framing_of(tables, *stsd);
  if (framing.kind == framing::none) return checked::ok;

  const auto common_size = tables.u32be(stsz->payload() + 4);
  const auto samples = tables.u32be(stsz->payload() + 8);
  const auto groups = tables.u32be(stsc->payload() + 4);
  const auto chunks = tables.u32be(offsets->payload() + 4);
  if (!common_size || !samples || !groups || !chunks) return checked::unreadable;
  const std::uint64_t sizes_at = stsz->payload() + 12, groups_at = stsc->payload() + 8;
  const std::uint64_t offsets_at = offsets->payload() + 8, offset_size = wide ? 8 : 4;
  if ((*common_size == 0 && *samples > (stsz->end - sizes_at) / 4) || *groups > (stsc->end - groups_at) / 12 ||
      *chunks > (offsets->end - offsets_at) / offset_size || *groups == 0)
    return checked::unreadable;

  // The three tables are read side by side, each through a reader of its own.
  byte_reader sizes(file), grouping(file), chunk_offsets(file);
  std::uint64_t sample = 0, group = 0;
  for (std::uint64_t chunk = 1; chunk <= *chunks && sample < *samples; ++chunk) {
    while (group + 1 < *groups && grouping.u32be(groups_at + 12 * (group + 1)).value_or(0) <= chunk) ++group;
    const auto first = grouping.u32be(groups_at + 12 * group);
    const auto per_chunk = grouping.u32be(groups_at + 12 * group + 4);
    std::optional<std::uint64_t> offset;
    if (wide)
      offset = chunk_offsets.u64be(offsets_at + 8 * (chunk - 1));
    else
      offset = chunk_offsets.u32be(offsets_at + 4 * (chunk - 1));
    if (!first || !per_chunk || !offset || *first > chunk) return checked::unreadable;
    std::uint64_t at = *offset;
    for (std::uint32_t i = 0; i < *per_chunk && sample < *samples; ++i, ++sample) {
      const auto size = *common_size != 0 ? common_size : sizes.u32be(sizes_at + 4 * sample);
      if (!size) return checked::unreadable;
      const checked result = checks.sample(framing, at, *size);
      if (result != checked::ok) return result;
      at += *size;
    }
  }
  return checked::ok;
}

// Every track's samples, and the top-level boxes the walk lands on in the
// pieces. None where the movie box is not held (yet).
std::optional<checked> check_file(joined_source& file, sample_checks& checks, std::uint64_t held) {
  byte_reader top(file);
  std::optional<box> movie;
  for (std::uint64_t at = 0; at < held;) {
    box b;
    if (read_box(top, at, held, b) != box_read::ok || b.to_limit || b.end > held) break;
    if (at >= checks.first_piece()) checks.credit(at, landed_box_bits);
    if (same_fourcc(b.type, "moov")) movie = b;
    at = b.end;
  }
  if (!movie) return std::nullopt;
  byte_reader tables(file);
  for (std::uint64_t at = movie->payload(); at < movie->end;) {
    box trak;
    if (read_box(tables, at, movie->end, trak) != box_read::ok || trak.to_limit || trak.end > movie->end)
      return checked::unreadable;
    at = trak.end;
    if (!same_fourcc(trak.type, "trak")) continue;
    const auto stbl = path(tables, trak, {"mdia", "minf", "stbl"});
    if (!stbl) return checked::unreadable;
    const checked result = track_samples(file, tables, *stbl, checks);
    if (result != checked::ok) return result;
  }
  return checked::ok;
}

}  // namespace

join_verdict mp4_samples_framed(joined_source& candidate, std::uint64_t end) {
  sample_checks checks(candidate, end, true);
  const auto result = check_file(candidate, checks, end);
  if (!result || *result == checked::unreadable) return join_verdict::cannot_prove;
  if (*result == checked::failed) return join_verdict::fails;
  return checks.every_piece_proven() ? join_verdict::passes : join_verdict::cannot_prove;
}

join_verdict mp4_samples_so_far(joined_source& candidate) {
  sample_checks checks(candidate, candidate.size(), false);
  const auto result = check_file(candidate, checks, candidate.size());
  return result == checked::failed ? join_verdict::fails : join_verdict::goes_on;
}

}  // namespace rekuper::whole
