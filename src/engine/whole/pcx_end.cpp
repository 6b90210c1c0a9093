#include "pcx_end.hpp"

#include <algorithm>
#include <optional>

#include "byte_order.hpp"
#include "byte_reader.hpp"

namespace rekuper::whole {
namespace {

// The 128-byte header (little endian): 0x0A, the version, 1 (run-length
// coding), bits per pixel and plane, the window Xmin, Ymin, Xmax, Ymax,
// ..., a zero byte at 64, the planes at 65, the bytes of a plane's row at
// 66 (even).
constexpr std::size_t header_size = 128;
constexpr std::uint8_t count_flag = 0xC0;  // a byte with both high bits set counts the next one
constexpr std::uint8_t palette_marker = 0x0C;
constexpr std::uint64_t palette_size = 768;

struct pcx_header {
  std::uint64_t decoded = 0;  // the bytes its rows decode to
  bool palette = false;       // 8 bits in one plane, version 5: a 256-colour palette after the rows
};

std::optional<pcx_header> header_of(std::span<const std::uint8_t> h) {
  if (h.size() < header_size || h[0] != 0x0A || h[2] != 1 || h[64] != 0) return std::nullopt;
  const std::uint8_t version = h[1], bits = h[3], planes = h[65];
  if (version > 5 || version == 1 || (bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes < 1 || planes > 4)
    return std::nullopt;
  const std::uint16_t x_min = load_u16le(h.data() + 4), y_min = load_u16le(h.data() + 6);
  const std::uint16_t x_max = load_u16le(h.data() + 8), y_max = load_u16le(h.data() + 10);
  const std::uint16_t row = load_u16le(h.data() + 66);
  if (x_max < x_min || y_max < y_min || row == 0) return std::nullopt;
  const std::uint64_t width = std::uint64_t{x_max} - x_min + 1u;
  if (std::uint64_t{row} * 8 < width * bits) return std::nullopt;  // a row holds the window's pixels
  pcx_header out;
  out.decoded = (std::uint64_t{y_max} - y_min + 1u) * planes * row;
  out.palette = version == 5 && bits == 8 && planes == 1;
  return out;
}

}  // namespace

bool starts_pcx(std::span<const std::uint8_t> head) {
  // A head of 64 bytes ends before the planes: the fields up to the window.
  if (head.size() < 12 || head[0] != 0x0A || head[2] != 1 || head[1] > 5 || head[1] == 1) return false;
  const std::uint8_t bits = head[3];
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return false;
  return load_u16le(head.data() + 8) >= load_u16le(head.data() + 4) &&
         load_u16le(head.data() + 10) >= load_u16le(head.data() + 6);
}

file_end pcx_end(byte_source& file) {
  byte_reader reader(file);
  const std::uint64_t size = reader.size();
  const auto head = reader.view(0, header_size);
  if (head.size() < header_size) return file_end::cut_off();
  const std::optional<pcx_header> header = header_of(head);
  if (!header) return file_end::unsure("Bildkopf nicht erkannt");

  // The runs, block by block, until they have given every byte of the rows.
  std::uint64_t at = header_size, decoded = 0;
  while (decoded < header->decoded) {
    if (at >= size) return file_end::cut_off();
    const auto bytes =
        reader.view(at, static_cast<std::size_t>(std::min<std::uint64_t>(byte_reader::block_size, size - at)));
    if (bytes.empty()) return file_end::unsure("Lesefehler");
    std::size_t i = 0;
    while (i < bytes.size() && decoded < header->decoded) {
      if ((bytes[i] & count_flag) != count_flag) {
        ++decoded, ++i;
        continue;
      }
      if (i + 1 == bytes.size()) break;  // the counted byte lies in the next block
      decoded += bytes[i] & ~count_flag;
      i += 2;
    }
    at += i;
    if (i == 0) {  // a count as the very last byte held
      if (at + 1 >= size) return file_end::cut_off();
      return file_end::unsure("Lesefehler");
    }
  }
  if (decoded > header->decoded) return file_end::broken("Lauf über das Bildende hinaus", at);
  if (!header->palette) return file_end::complete_at(at, end_proof::marker);
  const auto marker = reader.u8(at);
  if (!marker) return file_end::cut_off();
  if (*marker != palette_marker) return file_end::broken("keine Farbpalette nach den Bildzeilen", at);
  if (palette_size > size - at - 1) return file_end::cut_off();
  return file_end::complete_at(at + 1 + palette_size, end_proof::marker);
}

}  // namespace rekuper::whole
