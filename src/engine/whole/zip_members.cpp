#include "zip_members.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "byte_order.hpp"
#include "byte_reader.hpp"
#include "deflate_stream.hpp"
#include "range_crc.hpp"
#include "zip_records.hpp"

namespace rekuper::whole {
namespace {

using namespace zip;

constexpr std::uint64_t longest_comment = 0xFFFF;

struct directory {
  std::uint64_t offset = 0;
  std::uint64_t entries = 0;
  std::vector<std::uint64_t> records;  // where the end records' signatures stand
};

// The end record that closes the file at `end` (its comment runs to `end`),
// and the directory it names, through the ZIP64 record where it calls for it.
std::optional<directory> find_directory(byte_reader& r, std::uint64_t end) {
  if (end < end_size || end > r.size()) return std::nullopt;
  const std::uint64_t lowest = end - end_size > longest_comment ? end - end_size - longest_comment : 0;
  // Where the end record can stand, read once: searched backwards through
  // the reader, each step would read its block again.
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(end - lowest));
  if (!r.read(lowest, tail)) return std::nullopt;
  for (std::uint64_t at = end - end_size;; --at) {
    const std::uint8_t* here = tail.data() + (at - lowest);
    if (load_u32le(here) == end_signature && at + end_size + load_u16le(here + 20) == end) {
      directory found{load_u32le(here + 16), load_u16le(here + 10), {at}};
      if (found.offset != unknown32 && found.entries != 0xFFFF) return found;
      if (at < locator_size || r.u32le(at - locator_size) != zip64_locator_signature) return std::nullopt;
      const auto record = r.u64le(at - locator_size + 8);
      if (!record || r.u32le(*record) != zip64_end_signature) return std::nullopt;
      const auto entries = r.u64le(*record + 32), offset = r.u64le(*record + 48);
      if (!entries || !offset) return std::nullopt;
      return directory{*offset, *entries, {*record, at - locator_size, at}};
    }
    if (at == lowest) return std::nullopt;
  }
}

struct member {
  std::uint16_t flags = 0, method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed = 0, size = 0, local = 0;
  std::uint64_t next = 0;  // the directory entry after this one
};

std::optional<member> read_entry(byte_reader& r, std::uint64_t at) {
  std::uint8_t h[central_size];
  if (!r.read(at, h) || load_u32le(h) != central_signature) return std::nullopt;
  member m;
  m.flags = load_u16le(h + 8);
  m.method = load_u16le(h + 10);
  m.crc = load_u32le(h + 16);
  m.compressed = load_u32le(h + 20);
  m.size = load_u32le(h + 24);
  m.local = load_u32le(h + 42);
  const std::uint16_t name = load_u16le(h + 28), extra = load_u16le(h + 30), comment = load_u16le(h + 32);
  m.next = at + central_size + name + extra + comment;
  // A ZIP64 field gives, in this order, each of the three that reads 0xFFFFFFFF.
  std::uint64_t* wide[] = {&m.size, &m.compressed, &m.local};
  if (m.size == unknown32 || m.compressed == unknown32 || m.local == unknown32) {
    for (std::uint64_t field = at + central_size + name, fields_end = field + extra; field + 4 <= fields_end;) {
      const auto id = r.u16le(field), length = r.u16le(field + 2);
      if (!id || !length) return std::nullopt;
      if (*id == zip64_extra) {
        std::uint64_t value_at = field + 4;
        for (std::uint64_t* value : wide) {
          if (*value != unknown32) continue;
          if (value_at + 8 > field + 4 + *length) return std::nullopt;
          const auto read = r.u64le(value_at);
          if (!read) return std::nullopt;
          *value = *read;
          value_at += 8;
        }
        break;
      }
      field += 4u + *length;
    }
  }
  return m;
}

// Which pieces hold bytes that a check tells from others': a record's
// signature wholly inside the piece, or data of a member whose CRC-32 was
// checked. A piece with neither (the last bytes of the end record, mostly
// zeros) would pass for many pieces.
class checked_pieces {
 public:
  checked_pieces(joined_source& candidate, std::uint64_t end) : starts_(candidate.starts()), end_(end) {
    checked_.assign(starts_.size(), false);
  }
  void signature(std::uint64_t at) {
    for (std::size_t i = 1; i < starts_.size(); ++i)
      if (starts_[i] <= at && at + 4 <= piece_end(i)) checked_[i] = true;
  }
  void data(std::uint64_t from, std::uint64_t to) {
    for (std::size_t i = 1; i < starts_.size(); ++i)
      if (from < piece_end(i) && starts_[i] < to) checked_[i] = true;
  }
  bool all() const { return std::all_of(checked_.begin() + 1, checked_.end(), [](bool c) { return c; }); }

 private:
  std::uint64_t piece_end(std::size_t i) const { return i + 1 < starts_.size() ? starts_[i + 1] : end_; }

  std::span<const std::uint64_t> starts_;
  std::uint64_t end_;
  std::vector<bool> checked_;
};

}  // namespace

join_verdict zip_members_in_pieces(joined_source& candidate, std::uint64_t end) {
  byte_reader r(candidate);
  const auto found = find_directory(r, end);
  if (!found) return join_verdict::cannot_prove;
  std::optional<deflate_decoder> inflater;
  checked_pieces checked(candidate, end);
  for (std::uint64_t record : found->records) checked.signature(record);
  const auto starts = candidate.starts();
  const std::uint64_t pieces_from = starts.size() > 1 ? starts[1] : candidate.size();
  std::uint64_t at = found->offset;
  for (std::uint64_t i = 0; i < found->entries; ++i) {
    const auto m = read_entry(r, at);
    if (!m) return join_verdict::cannot_prove;
    checked.signature(at);
    checked.signature(m->local);
    at = m->next;
    const auto name = r.u16le(m->local + 26), extra = r.u16le(m->local + 28);
    if (!name || !extra) return join_verdict::cannot_prove;
    const std::uint64_t data = m->local + local_size + *name + *extra;
    if (data > end || m->compressed > end - data) return join_verdict::fails;
    // Every member with bytes in a piece is checked: a piece of another
    // version of the same archive has the same layout but other contents.
    if (data + m->compressed <= pieces_from) continue;
    const bool checkable = !(m->flags & flag_encrypted) && (m->method == method_stored || m->method == method_deflated);
    if (!checkable) {
      if (candidate.spans_seam(m->local, data + m->compressed)) return join_verdict::cannot_prove;
      continue;
    }
    if (m->method == method_stored) {
      const auto crc = range_crc(r, data, m->compressed);
      if (!crc) return join_verdict::cannot_prove;
      if (*crc != m->crc || m->compressed != m->size) return join_verdict::fails;
    } else {
      if (!inflater) inflater.emplace();
      const deflate_end stream = inflater->decode(r, data, data + m->compressed);
      if (stream.result != deflate_end::outcome::complete || stream.end != data + m->compressed ||
          stream.crc != m->crc || stream.size != m->size)
        return join_verdict::fails;
    }
    checked.data(data, data + m->compressed);
  }
  return checked.all() ? join_verdict::passes : join_verdict::cannot_prove;
}

}  // namespace rekuper::whole
