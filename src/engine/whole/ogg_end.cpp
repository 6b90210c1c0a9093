#include "ogg_end.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "ogg_page.hpp"

namespace rekuper::whole {

namespace {

// More streams than any real file multiplexes: beyond, the file is not
// judged.
constexpr std::size_t most_streams = 256;

struct stream {
  std::uint32_t serial = 0;
  std::uint32_t next_sequence = 0;
  bool ended = false;
};

}  // namespace

file_end ogg_end(byte_source& file) {
  byte_reader in(file);
  std::vector<stream> streams;
  const auto all_ended = [&] {
    return !streams.empty() && std::all_of(streams.begin(), streams.end(), [](const stream& s) { return s.ended; });
  };
  std::uint64_t at = 0;
  for (;;) {
    ogg_page p;
    const ogg_page_read got = read_ogg_page(in, at, p);
    if (all_ended()) {
      // Another link of a chained file begins with a stream's first page;
      // anything else is not part of this file.
      if (got != ogg_page_read::ok || (p.flags & ogg_begins_stream) == 0)
        return file_end::complete_at(at, end_proof::length);
      streams.clear();
    }
    if (got == ogg_page_read::past_source) return file_end::cut_off();
    if (got == ogg_page_read::bad_crc) return file_end::broken("CRC-Fehler in Ogg-Seite", at);
    if (got == ogg_page_read::not_a_page) {
      if (at == 0) return file_end::broken("keine Ogg-Seite", 0);
      if (in.u8(at) == std::uint8_t{0}) return file_end::unsure("Ogg-Datenstrom ohne Endseite");
      return file_end::broken("keine Ogg-Seite", at);
    }
    auto known = std::find_if(streams.begin(), streams.end(), [&](const stream& s) { return s.serial == p.serial; });
    if ((p.flags & ogg_begins_stream) != 0) {
      if (known != streams.end() || p.sequence != 0)
        return file_end::broken("ungültiger Beginn eines Ogg-Datenstroms", at);
      if (streams.size() == most_streams) return file_end::unsure("zu viele Ogg-Datenströme");
      streams.push_back({p.serial, 0, false});
      known = streams.end() - 1;
    } else if (known == streams.end() || known->ended) {
      return file_end::broken("Ogg-Seite eines unbekannten Datenstroms", at);
    }
    if (p.sequence != known->next_sequence) return file_end::broken("Ogg-Seite fehlt", at);
    ++known->next_sequence;
    if ((p.flags & ogg_ends_stream) != 0) known->ended = true;
    at = p.end;
  }
}

bool starts_ogg(std::span<const std::uint8_t> head, std::string_view codec) {
  if (head.size() < ogg_page_header + 1 || !is_ogg_capture(head) || (head[5] & ogg_begins_stream) == 0) return false;
  const std::size_t packet = ogg_page_header + head[26];
  if (head[26] == 0 || packet + codec.size() > head.size()) return false;
  return std::equal(codec.begin(), codec.end(), head.begin() + static_cast<std::ptrdiff_t>(packet),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace rekuper::whole
