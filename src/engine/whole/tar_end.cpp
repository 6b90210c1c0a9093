#include "tar_end.hpp"

#include <algorithm>
#include <optional>

#include "byte_reader.hpp"

namespace rekuper::whole {
namespace {

constexpr std::uint64_t block = 512;
constexpr std::uint64_t record = 20 * block;  // the blocking factor tools write by default
constexpr std::size_t size_at = 124, size_width = 12, checksum_at = 148, checksum_width = 8, type_at = 156;

bool all_zero(std::span<const std::uint8_t> b) {
  return std::all_of(b.begin(), b.end(), [](std::uint8_t c) { return c == 0; });
}

// An octal field: optional blanks, digits, then blanks or NULs.
std::optional<std::uint64_t> octal(std::span<const std::uint8_t> f) {
  std::size_t i = 0;
  while (i < f.size() && f[i] == ' ') ++i;
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; i < f.size() && f[i] >= '0' && f[i] <= '7'; ++i, ++digits) {
    if (value >> 60) return std::nullopt;
    value = value * 8 + (f[i] - '0');
  }
  for (; i < f.size(); ++i)
    if (f[i] != ' ' && f[i] != 0) return std::nullopt;
  if (digits == 0) return std::nullopt;
  return value;
}

// The size field: octal, or base-256 (a leading 0x80) for large sizes.
std::optional<std::uint64_t> size_field(std::span<const std::uint8_t> f) {
  if (f[0] == 0x80) {
    std::uint64_t value = 0;
    for (std::size_t i = 1; i < f.size(); ++i) {
      if (value >> 56) return std::nullopt;
      value = value << 8 | f[i];
    }
    return value;
  }
  if (f[0] & 0x80) return std::nullopt;  // negative
  return octal(f);
}

bool checksum_fits(std::span<const std::uint8_t> h) {
  const auto stored = octal(h.subspan(checksum_at, checksum_width));
  if (!stored) return false;
  std::uint64_t unsigned_sum = 0;
  std::int64_t signed_sum = 0;
  for (std::size_t i = 0; i < block; ++i) {
    const std::uint8_t c = (i >= checksum_at && i < checksum_at + checksum_width) ? ' ' : h[i];
    unsigned_sum += c;
    signed_sum += static_cast<std::int8_t>(c);
  }
  return *stored == unsigned_sum || static_cast<std::int64_t>(*stored) == signed_sum;
}

// The end after the two zero blocks at `end`: the record's zeros too where
// the source holds them all.
file_end archive_end(byte_reader& r, std::uint64_t end) {
  const std::uint64_t record_end = (end + record - 1) / record * record;
  if (r.size() == end) return file_end::complete_at(end, end_proof::length);
  const std::uint64_t held = std::min(record_end, r.size());
  const auto rest = r.view(end, static_cast<std::size_t>(held - end));
  if (rest.size() != held - end) return file_end::cut_off();
  if (!all_zero(rest)) return file_end::complete_at(end, end_proof::length);
  if (held < record_end) return file_end::cut_off();  // the record's zeros are cut short
  return file_end::complete_at(record_end, end_proof::length);
}

}  // namespace

file_end tar_end(byte_source& file) {
  byte_reader r(file);
  for (std::uint64_t at = 0;;) {
    const auto h = r.view(at, block);
    if (h.size() != block) return file_end::cut_off();
    if (all_zero(h)) {
      if (at == 0) return file_end::broken("tar-Archiv ohne Einträge", 0);
      const auto second = r.view(at + block, block);
      if (second.size() != block) return file_end::cut_off();
      if (!all_zero(second)) return file_end::broken("einzelner Nullblock im tar-Archiv", at);
      return archive_end(r, at + 2 * block);
    }
    if (!checksum_fits(h)) return file_end::broken("Prüfsummenfehler im tar-Kopf", at);
    const auto size = size_field(h.subspan(size_at, size_width));
    if (!size) return file_end::broken("ungültige Größe im tar-Kopf", at);
    // Links, devices and FIFOs hold no data whatever their size says.
    const std::uint8_t type = h[type_at];
    const bool has_data = !(type >= '1' && type <= '4') && type != '6';
    const std::uint64_t blocks = has_data ? (*size + block - 1) / block : 0;
    if (blocks > (r.size() - at) / block) return file_end::cut_off();
    at += block + blocks * block;
  }
}

bool is_tar_header(std::span<const std::uint8_t> h) {
  return h.size() == block && !all_zero(h) && checksum_fits(h) && size_field(h.subspan(size_at, size_width));
}

bool tar_starts(std::span<const std::uint8_t> head) {
  if (head.size() < 64) return false;
  const auto end = std::find(head.begin(), head.begin() + 64, std::uint8_t{0});
  if (end == head.begin() || end == head.begin() + 64) return false;
  for (auto c = head.begin(); c != end; ++c)
    if (*c < 0x20 || *c == 0x7F) return false;
  return all_zero(std::span<const std::uint8_t>(end, head.begin() + 64));
}

}  // namespace rekuper::whole
