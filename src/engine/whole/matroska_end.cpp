#include "matroska_end.hpp"

#include <algorithm>

#include "byte_reader.hpp"

namespace rekuper::whole {

namespace {

constexpr std::uint32_t ebml_id = 0x1A45DFA3;
constexpr std::uint32_t segment_id = 0x18538067;
constexpr std::uint32_t cluster_id = 0x1F43B675;
constexpr std::uint32_t doc_type_id = 0x4282;

// The elements a segment holds at its first level.
constexpr std::uint32_t segment_children[] = {
    0x114D9B74,  // SeekHead
    0x1549A966,  // Info
    0x1654AE6B,  // Tracks
    cluster_id,  // Cluster
    0x1C53BB6B,  // Cues
    0x1941A469,  // Attachments
    0x1043A770,  // Chapters
    0x1254C367,  // Tags
    0xEC,        // Void
    0xBF,        // CRC-32
};

// The elements a cluster holds.
constexpr std::uint32_t cluster_children[] = {
    0xE7,    // Timestamp
    0x5854,  // SilentTracks
    0xA7,    // Position
    0xAB,    // PrevSize
    0xA3,    // SimpleBlock
    0xA0,    // BlockGroup
    0xAF,    // EncryptedBlock
    0xEC,    // Void
    0xBF,    // CRC-32
};

template <std::size_t N>
bool listed(const std::uint32_t (&ids)[N], std::uint32_t id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

struct element {
  std::uint32_t id = 0;
  std::uint64_t data = 0;  // where its content begins
  std::uint64_t size = 0;
  bool unknown_size = false;
  std::uint64_t end() const { return data + size; }
};

// A variable-length number of up to max_length bytes: its length is told
// by the leading zero bits of its first byte.
struct vint {
  std::uint64_t value = 0;  // the marker bit removed
  unsigned length = 0;
  bool all_ones = false;  // every value bit set: an unknown size
};

enum class element_read { ok, none, past_source };

element_read read_vint(byte_reader& in, std::uint64_t at, unsigned max_length, vint& number) {
  const auto first = in.u8(at);
  if (!first) return element_read::past_source;
  if (*first == 0) return element_read::none;
  unsigned length = 1;
  while ((*first & (0x80u >> (length - 1))) == 0) ++length;
  if (length > max_length) return element_read::none;
  const auto bytes = in.view(at, length);
  if (bytes.size() != length) return element_read::past_source;
  number.length = length;
  number.value = *first & (0xFFu >> length);
  for (unsigned i = 1; i < length; ++i) number.value = number.value << 8 | bytes[i];
  number.all_ones = number.value == (std::uint64_t{1} << (7 * length)) - 1;
  return element_read::ok;
}

// The element header at `at`: an id of up to 4 bytes, a size of up to 8.
element_read read_element(byte_reader& in, std::uint64_t at, element& out) {
  vint id, size;
  if (const element_read got = read_vint(in, at, 4, id); got != element_read::ok) return got;
  if (const element_read got = read_vint(in, at + id.length, 8, size); got != element_read::ok) return got;
  out.id = static_cast<std::uint32_t>(id.value | std::uint64_t{1} << (7 * id.length));
  out.data = at + id.length + size.length;
  out.size = size.value;
  out.unknown_size = size.all_ones;
  return element_read::ok;
}

// The end of a cluster of unknown size: the first element that is none of
// a cluster's children.
file_end unknown_size_cluster_end(byte_reader& in, std::uint64_t from, std::uint64_t limit) {
  std::uint64_t at = from;
  while (at < limit) {
    element e;
    const element_read got = read_element(in, at, e);
    if (got == element_read::past_source) return file_end::cut_off();
    if (got == element_read::none || !listed(cluster_children, e.id) || e.unknown_size) break;
    if (e.data > limit || e.size > limit - e.data) {
      if (e.end() > in.size() || e.data > in.size()) return file_end::cut_off();
      return file_end::broken("ungültige Elementlänge", at);
    }
    at = e.end();
  }
  return file_end::complete_at(at, end_proof::marker);
}

// The elements of a segment from `from`: up to `limit` where its size is
// known, else as long as elements of a segment follow.
file_end segment_end(byte_reader& in, std::uint64_t from, std::uint64_t limit, bool size_known) {
  std::uint64_t at = from;
  while (at < limit) {
    element e;
    const element_read got = read_element(in, at, e);
    if (got == element_read::past_source) return file_end::cut_off();
    if (got == element_read::none || (!size_known && !listed(segment_children, e.id))) {
      if (size_known) return file_end::broken("ungültiges Element im Segment", at);
      break;
    }
    if (e.unknown_size) {
      if (e.id != cluster_id) return file_end::unsure("Element unbekannter Länge");
      const file_end cluster = unknown_size_cluster_end(in, e.data, limit);
      if (cluster.state != end_state::complete) return cluster;
      at = cluster.end;
      continue;
    }
    if (e.data > limit || e.size > limit - e.data) {
      if (e.data > in.size() || e.size > in.size() - e.data) return file_end::cut_off();
      return file_end::broken("Element über das Segmentende hinaus", at);
    }
    at = e.end();
  }
  if (size_known) return file_end::complete_at(at, end_proof::length);
  // Walked by its elements to the last byte held: nothing closes it there.
  return file_end::complete_at(at, at == in.size() ? end_proof::held_end : end_proof::marker);
}

}  // namespace

file_end matroska_end(byte_source& file) {
  byte_reader in(file);
  element header;
  const element_read got = read_element(in, 0, header);
  if (got == element_read::past_source) return file_end::cut_off();
  if (got == element_read::none || header.id != ebml_id) return file_end::broken("kein EBML-Kopf", 0);
  if (header.unknown_size || header.size > 4096) return file_end::broken("ungültige Länge des EBML-Kopfs", 0);
  if (header.end() > in.size()) return file_end::cut_off();

  element segment;
  const element_read seg = read_element(in, header.end(), segment);
  if (seg == element_read::past_source) return file_end::cut_off();
  if (seg == element_read::none || segment.id != segment_id) return file_end::broken("kein Segment", header.end());
  if (segment.unknown_size) return segment_end(in, segment.data, in.size(), false);
  if (segment.size > in.size() - std::min(in.size(), segment.data)) return file_end::cut_off();
  return segment_end(in, segment.data, segment.end(), true);
}

bool starts_matroska(std::span<const std::uint8_t> head, std::string_view doc_type) {
  if (head.size() < 8 || load_u32be(head.data()) != ebml_id) return false;
  // The document type element inside the header: its id, a one-byte size,
  // the name (a trailing zero allowed).
  for (std::size_t at = 4; at + 3 <= head.size(); ++at) {
    if (load_u16be(head.data() + at) != doc_type_id) continue;
    const std::size_t length = head[at + 2] & 0x7F;
    if ((head[at + 2] & 0x80) == 0 || at + 3 + length > head.size()) return false;
    std::string_view name(reinterpret_cast<const char*>(head.data() + at + 3), length);
    name = name.substr(0, name.find('\0'));
    return name == doc_type;
  }
  return false;
}

}  // namespace rekuper::whole
