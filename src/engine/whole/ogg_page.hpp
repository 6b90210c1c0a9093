#pragma once
// One Ogg page read at an offset: its capture pattern, its header fields,
// its length from the segment table and its CRC over the whole page.

#include <cstdint>
#include <span>

#include "byte_reader.hpp"

namespace rekuper::whole {

// The fixed part of a page header, before its segment table.
constexpr std::size_t ogg_page_header = 27;
constexpr std::uint8_t ogg_begins_stream = 0x02, ogg_ends_stream = 0x04;

struct ogg_page {
  std::uint8_t flags = 0;
  std::uint32_t serial = 0;
  std::uint32_t sequence = 0;
  std::uint64_t end = 0;  // one past the page's last byte
};

enum class ogg_page_read { ok, not_a_page, past_source, bad_crc };

// The page at `at`: past_source where the source ends inside it (or inside
// what could be its capture pattern).
ogg_page_read read_ogg_page(byte_reader& in, std::uint64_t at, ogg_page& out);

// "OggS" and the stream structure version 0.
bool is_ogg_capture(std::span<const std::uint8_t> header);

}  // namespace rekuper::whole
