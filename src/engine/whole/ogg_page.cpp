#include "ogg_page.hpp"

#include <algorithm>
#include <array>

#include "msb_first_crc.hpp"

namespace rekuper::whole {

namespace {

constexpr std::size_t crc_at = 22;

}  // namespace

bool is_ogg_capture(std::span<const std::uint8_t> h) {
  return h.size() >= 6 && h[0] == 'O' && h[1] == 'g' && h[2] == 'g' && h[3] == 'S' && h[4] == 0;
}

ogg_page_read read_ogg_page(byte_reader& in, std::uint64_t at, ogg_page& out) {
  const auto head = in.view(at, ogg_page_header);
  if (head.size() < ogg_page_header) {
    // The last bytes: the start of a page cut off, or something else.
    static constexpr std::uint8_t capture[] = {'O', 'g', 'g', 'S', 0};
    const auto rest = in.view(at, static_cast<std::size_t>(std::min<std::uint64_t>(5, in.size() - at)));
    return std::equal(rest.begin(), rest.end(), capture) ? ogg_page_read::past_source : ogg_page_read::not_a_page;
  }
  if (!is_ogg_capture(head)) return ogg_page_read::not_a_page;
  out.flags = head[5];
  out.serial = load_u32le(head.data() + 14);
  out.sequence = load_u32le(head.data() + 18);
  const std::uint32_t stored = load_u32le(head.data() + crc_at);
  const std::size_t segments = head[26];
  const auto table = in.view(at + ogg_page_header, segments);
  if (table.size() != segments) return ogg_page_read::past_source;
  std::size_t body = 0;
  for (const std::uint8_t lace : table) body += lace;
  const std::size_t length = ogg_page_header + segments + body;
  if (length > in.size() - at) return ogg_page_read::past_source;
  const auto bytes = in.view(at, length);  // at most 65,307 bytes: within one block
  if (bytes.size() != length) return ogg_page_read::past_source;
  static constexpr std::array<std::uint8_t, 4> zeros{};
  std::uint32_t crc = ogg_crc32::update(0, bytes.first(crc_at));
  crc = ogg_crc32::update(crc, zeros);
  crc = ogg_crc32::update(crc, bytes.subspan(crc_at + 4));
  if (crc != stored) return ogg_page_read::bad_crc;
  out.end = at + length;
  return ogg_page_read::ok;
}

}  // namespace rekuper::whole
