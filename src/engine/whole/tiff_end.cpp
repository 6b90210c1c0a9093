#include "tiff_end.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "byte_reader.hpp"

namespace rekuper::whole {
namespace {

constexpr std::uint64_t header_size = 8, big_header_size = 16;
constexpr std::uint16_t classic_version = 42, big_version = 43;
constexpr std::size_t most_ifds = 4096;

// The widths of a layout's fields: classic TIFF counts and points with 16
// and 32 bits, BigTIFF with 64 (and keeps values of up to 8 bytes in the
// entry itself).
struct layout {
  std::uint64_t count_size, entry_size, value_size;  // the IFD's entry count; one entry; a count or an offset
};
constexpr layout classic{2, 12, 4}, big{8, 20, 8};

enum tag : std::uint16_t {
  strip_offsets = 273,
  strip_byte_counts = 279,
  tile_offsets = 324,
  tile_byte_counts = 325,
  sub_ifds = 330,
  jpeg_offset = 513,
  jpeg_length = 514,
  exif_ifd = 34665,
  gps_ifd = 34853,
  interoperability_ifd = 40965,
};

// The size of one value of a field type; 0 for a type this walk does not
// know (a reader passes such fields over).
std::uint64_t type_size(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                  // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4;  // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: return 8;        // RATIONAL, SRATIONAL, DOUBLE
    case 16: case 17: case 18: return 8;       // LONG8, SLONG8, IFD8 (BigTIFF)
    default: return 0;
  }
}

// A field of an IFD: where its values are and how they are stored.
struct field {
  std::uint16_t type = 0;
  std::uint64_t count = 0;
  std::uint64_t values = 0;  // the offset of the first value
};

class tiff_walk {
 public:
  tiff_walk(byte_reader& reader, bool little, const layout& widths, std::uint64_t header)
      : reader_(reader), little_(little), widths_(widths), end_(header) {}

  file_end run(std::uint64_t first_ifd) {
    pending_.push_back(first_ifd);
    while (!pending_.empty()) {
      const std::uint64_t ifd = pending_.back();
      pending_.pop_back();
      if (ifd == 0 || std::find(seen_.begin(), seen_.end(), ifd) != seen_.end()) continue;
      if (seen_.size() == most_ifds) return file_end::unsure("zu viele IFDs");
      seen_.push_back(ifd);
      if (auto failed = walk_ifd(ifd)) return *failed;
    }
    return file_end::complete_at(end_, end_proof::marker);
  }

 private:
  std::optional<std::uint16_t> u16(std::uint64_t at) { return little_ ? reader_.u16le(at) : reader_.u16be(at); }
  std::optional<std::uint32_t> u32(std::uint64_t at) { return little_ ? reader_.u32le(at) : reader_.u32be(at); }
  std::optional<std::uint64_t> u64(std::uint64_t at) { return little_ ? reader_.u64le(at) : reader_.u64be(at); }
  // A count or an offset of the layout: 32 or 64 bits.
  std::optional<std::uint64_t> wide(std::uint64_t at) {
    if (widths_.value_size == 8) return u64(at);
    if (const auto v = u32(at)) return *v;
    return std::nullopt;
  }
  // The entry count at the start of an IFD: 16 or 64 bits.
  std::optional<std::uint64_t> entry_count(std::uint64_t at) {
    if (widths_.count_size == 8) return u64(at);
    if (const auto v = u16(at)) return *v;
    return std::nullopt;
  }

  file_end cut() const { return reader_.failed() ? file_end::unsure("Lesefehler") : file_end::cut_off(); }

  // The stretch [from, from + count) belongs to the file.
  std::optional<file_end> reach(std::uint64_t from, std::uint64_t count) {
    if (from > reader_.size() || count > reader_.size() - from) return cut();
    end_ = std::max(end_, from + count);
    return std::nullopt;
  }

  // The i-th value of an unsigned integer field.
  std::optional<std::uint64_t> value(const field& f, std::uint64_t i) {
    const std::uint64_t at = f.values + i * type_size(f.type);
    switch (f.type) {
      case 1: return reader_.u8(at);
      case 3: return u16(at);
      case 4: case 13: return u32(at);
      case 16: case 18: return u64(at);
      default: return std::nullopt;
    }
  }

  std::optional<file_end> walk_ifd(std::uint64_t ifd) {
    if (ifd < end_of_header()) return file_end::broken("ungültiger IFD-Verweis", ifd);
    const auto count = entry_count(ifd);
    if (!count) return cut();
    if (*count == 0) return file_end::broken("leeres IFD", ifd);
    // No IFD has more entries than there are tags; more is no IFD.
    if (*count > 0xFFFF) return file_end::broken("ungültiges IFD", ifd);
    const std::uint64_t entries = ifd + widths_.count_size, entries_end = entries + widths_.entry_size * *count;
    if (auto failed = reach(ifd, entries_end + widths_.value_size - ifd)) return failed;
    pending_.push_back(*wide(entries_end));

    std::optional<field> offsets[3], counts[3];  // strips, tiles, JPEG
    for (std::uint64_t entry = entries; entry < entries_end; entry += widths_.entry_size) {
      field f;
      const std::uint16_t id = *u16(entry);
      f.type = *u16(entry + 2);
      f.count = *wide(entry + 4);
      const std::uint64_t unit = type_size(f.type);
      if (unit == 0) continue;
      // A count that no file can hold: the stretch below reaches past the end.
      if (f.count > reader_.size()) return cut();
      const std::uint64_t bytes = f.count * unit;
      const std::uint64_t value_field = entry + 4 + widths_.value_size;
      f.values = bytes <= widths_.value_size ? value_field : *wide(value_field);
      if (bytes > widths_.value_size)
        if (auto failed = reach(f.values, bytes)) return failed;
      switch (id) {
        case strip_offsets: offsets[0] = f; break;
        case strip_byte_counts: counts[0] = f; break;
        case tile_offsets: offsets[1] = f; break;
        case tile_byte_counts: counts[1] = f; break;
        case jpeg_offset: offsets[2] = f; break;
        case jpeg_length: counts[2] = f; break;
        case sub_ifds: case exif_ifd: case gps_ifd: case interoperability_ifd:
          if (auto failed = queue_ifds(f)) return failed;
          break;
        default: break;
      }
    }
    for (int kind = 0; kind < 3; ++kind) {
      if (!offsets[kind] && !counts[kind]) continue;
      if (!offsets[kind] || !counts[kind] || offsets[kind]->count != counts[kind]->count)
        return file_end::broken("Bilddaten ohne Länge", ifd);
      if (auto failed = reach_pieces(*offsets[kind], *counts[kind])) return failed;
    }
    return std::nullopt;
  }

  std::optional<file_end> queue_ifds(const field& f) {
    if (!spend(f.count)) return file_end::unsure("zu viele IFDs");
    for (std::uint64_t i = 0; i < f.count; ++i) {
      const auto offset = value(f, i);
      if (!offset) return std::nullopt;  // a type that names no offsets: passed over
      pending_.push_back(*offset);
    }
    return std::nullopt;
  }

  // Strips, tiles or the JPEG: each piece at its offset with its length.
  std::optional<file_end> reach_pieces(const field& offsets, const field& lengths) {
    if (!spend(offsets.count)) return file_end::unsure("zu viele Bildteile");
    for (std::uint64_t i = 0; i < offsets.count; ++i) {
      const auto offset = value(offsets, i), length = value(lengths, i);
      if (!offset || !length) return file_end::broken("ungültige Bildteile", offsets.values);
      if (*length == 0) continue;
      if (auto failed = reach(*offset, *length)) return failed;
    }
    return std::nullopt;
  }

  // Every value the walk reads costs; the whole walk may read about as
  // many values as the file has bytes, however its IFDs point at each
  // other.
  bool spend(std::uint64_t values) {
    if (values > budget_) return false;
    budget_ -= values;
    return true;
  }

  std::uint64_t end_of_header() const { return widths_.value_size == 8 ? big_header_size : header_size; }

  byte_reader& reader_;
  bool little_;
  const layout& widths_;
  std::uint64_t end_;
  std::uint64_t budget_ = reader_.size() + 65536;
  std::vector<std::uint64_t> pending_;
  std::vector<std::uint64_t> seen_;
};

// The byte order and layout a header names, and where its first IFD is;
// nothing where the bytes are no TIFF header (or fewer than a header).
struct tiff_header {
  bool little = true;
  const layout* widths = &classic;
  std::uint64_t first_ifd = 0;
};

std::optional<tiff_header> read_header(std::span<const std::uint8_t> head) {
  if (head.size() < header_size) return std::nullopt;
  const bool little = head[0] == 'I' && head[1] == 'I', big_endian = head[0] == 'M' && head[1] == 'M';
  if (!little && !big_endian) return std::nullopt;
  const auto u16 = [&](std::size_t at) { return little ? load_u16le(&head[at]) : load_u16be(&head[at]); };
  const auto u32 = [&](std::size_t at) { return little ? load_u32le(&head[at]) : load_u32be(&head[at]); };
  const std::uint16_t version = u16(2);
  if (version == classic_version) return tiff_header{little, &classic, u32(4)};
  // BigTIFF: the size of an offset (8) and a zero word, then the first IFD's offset.
  if (version != big_version || head.size() < big_header_size || u16(4) != 8 || u16(6) != 0) return std::nullopt;
  const std::uint64_t first = little ? std::uint64_t{u32(12)} << 32 | u32(8) : std::uint64_t{u32(8)} << 32 | u32(12);
  return tiff_header{little, &big, first};
}

}  // namespace

bool starts_tiff(std::span<const std::uint8_t> head) {
  const auto header = read_header(head);
  return header && header->first_ifd >= (header->widths == &big ? big_header_size : header_size);
}

file_end tiff_end(byte_source& file) {
  byte_reader reader(file);
  const auto head = reader.view(0, static_cast<std::size_t>(std::min<std::uint64_t>(big_header_size, reader.size())));
  if (head.size() < 4) return file_end::unsure("Anfang nicht erkannt");
  const bool order = (head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M');
  const bool little = head[0] == 'I';
  const std::uint16_t version = little ? load_u16le(head.data() + 2) : load_u16be(head.data() + 2);
  if (!order || (version != classic_version && version != big_version)) return file_end::unsure("Anfang nicht erkannt");
  if (head.size() < (version == big_version ? big_header_size : header_size)) return file_end::cut_off();
  const auto header = read_header(head);
  if (!header) return file_end::broken("ungültiger TIFF-Kopf", 4);
  const std::uint64_t header_end = header->widths == &big ? big_header_size : header_size;
  tiff_walk walk(reader, header->little, *header->widths, header_end);
  return walk.run(header->first_ifd);
}

}  // namespace rekuper::whole
