#include "pdf_end.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "byte_reader.hpp"
#include "pdf_syntax.hpp"

namespace rekuper::whole {
namespace {

using sv = std::string_view;
using namespace pdf;

// Bounds of a walk over made-up bytes: subsections of one table walked (then
// its trailer is sought from its end), and revision ends tried.
constexpr unsigned most_subsections = 4096, most_revision_ends = 4096;

// A cross-reference section at `at`: whether one stands there, and the
// /Prev of its trailer or stream dictionary.
struct section {
  bool found = false;
  std::optional<std::uint64_t> prev;
};

// The trailer of a table section that ends before `before`: the last
// `trailer` keyword there (for tables whose entries are not the 20 bytes
// they should be).
section trailer_before(byte_reader& r, std::uint64_t table, std::uint64_t before) {
  const std::uint64_t from = std::max(table, before > byte_reader::block_size ? before - byte_reader::block_size : 0);
  const sv text = text_at(r, from, static_cast<std::size_t>(before - from));
  const std::size_t keyword = text.rfind("trailer");
  if (keyword == sv::npos) return {};
  const sv dictionary = dictionary_in(text_at(r, from + keyword, dictionary_read));
  if (dictionary.empty()) return {};
  return {true, number_after(dictionary, "/Prev")};
}

section section_at(byte_reader& r, std::uint64_t at, std::uint64_t before) {
  sv head = text_at(r, at, dictionary_read);
  std::size_t i = 0;
  skip_space(head, i);
  if (head.substr(i).starts_with("xref")) {
    // Subsections of 20-byte entries, then the trailer.
    std::uint64_t pos = at + i + 4;
    for (unsigned subsections = 0; pos < before && subsections < most_subsections; ++subsections) {
      sv line = text_at(r, pos, 64);
      std::size_t j = 0;
      skip_space(line, j);
      if (line.substr(j).starts_with("trailer")) {
        const sv dictionary = dictionary_in(text_at(r, pos + j, dictionary_read));
        if (dictionary.empty()) return {};
        return {true, number_after(dictionary, "/Prev")};
      }
      const auto first = number_at(line, j);
      skip_space(line, j);
      const auto count = number_at(line, j);
      if (!first || !count || *count > (before - pos) / 20) break;
      // The line ends in one or two characters; the entries follow.
      while (j < line.size() && (line[j] == ' ' || line[j] == '\t')) ++j;
      if (j < line.size() && line[j] == '\r') ++j;
      if (j < line.size() && line[j] == '\n') ++j;
      pos += j + *count * 20;
    }
    return trailer_before(r, at, before);
  }
  // A cross-reference stream: `N G obj << /Type /XRef ... >>`.
  if (!number_at(head, i)) return {};
  skip_space(head, i);
  if (!number_at(head, i)) return {};
  skip_space(head, i);
  if (!head.substr(i).starts_with("obj")) return {};
  const sv dictionary = dictionary_in(head.substr(i + 3));
  if (dictionary.find("/XRef") == sv::npos) return {};
  return {true, number_after(dictionary, "/Prev")};
}

// One past the line end that follows a `%%EOF` at `marker`.
std::uint64_t after_line_end(byte_reader& r, std::uint64_t marker) {
  std::uint64_t end = marker + eof_marker.size();
  const sv next = text_at(r, end, 2);
  if (next.starts_with("\r\n")) return end + 2;
  if (next.starts_with("\r") || next.starts_with("\n")) return end + 1;
  return end;
}

// Whether the bytes at `at` go on as a revision would: an object or a
// cross-reference table.
bool revision_follows(byte_reader& r, std::uint64_t at) {
  const sv text = text_at(r, at, 64);
  std::size_t i = 0;
  skip_space(text, i);
  if (text.substr(i).starts_with("xref")) return true;
  if (!number_at(text, i)) return false;
  if (i >= text.size() || !is_space(text[i])) return false;
  skip_space(text, i);
  if (!number_at(text, i)) return false;
  skip_space(text, i);
  return text.substr(i).starts_with("obj");
}

}  // namespace

file_end pdf_end(byte_source& file) {
  byte_reader r(file);
  const sv head = text_at(r, 0, 16);
  if (head.size() < 8) return file_end::cut_off();
  if (!pdf_starts(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(head.data()), head.size())))
    return file_end::broken("kein PDF-Kopf", 0);

  std::optional<std::uint64_t> chain;  // the cross-reference offset of the last revision
  std::uint64_t end = 0;
  std::uint64_t unchained = 0;  // the last revision end seen that names no revision before it
  std::optional<std::uint64_t> wrong_offset;  // the first %%EOF whose startxref names no section
  unsigned revision_ends = 0;
  constexpr std::size_t step = byte_reader::block_size - 8;
  for (std::uint64_t at = 0; at < r.size(); at += step) {
    const sv block = text_at(r, at, byte_reader::block_size);
    std::vector<std::uint64_t> markers;
    for (std::size_t i = block.find(eof_marker); i != sv::npos && i < step; i = block.find(eof_marker, i + 1))
      markers.push_back(at + i);
    for (const std::uint64_t marker : markers) {
      const auto offset = startxref_before(r, marker);
      if (!offset || *offset >= marker) continue;
      if (++revision_ends > most_revision_ends) return file_end::unsure("zu viele Dateienden");
      const section s = section_at(r, *offset, marker);
      if (!s.found) {
        // A linearized file's first-page section names offset 0 on purpose.
        if (*offset != 0 && !wrong_offset) wrong_offset = marker;
        continue;
      }
      // The first revision, or an update that names the one before it.
      if (chain && s.prev != chain) {
        unchained = marker;
        continue;
      }
      chain = offset;
      end = after_line_end(r, marker);
    }
    if (block.size() < byte_reader::block_size) break;
  }
  if (r.failed()) return file_end::cut_off();
  if (!chain) {
    if (wrong_offset) return file_end::broken("startxref zeigt auf keinen Querverweis", *wrong_offset);
    return file_end::cut_off();
  }
  // An update whose own `%%EOF` is missing: the file was cut inside it;
  // one whose trailer names no revision before it cannot be judged.
  if (revision_follows(r, end)) {
    if (unchained > end) return file_end::unsure("Nachtrag ohne Verweis auf die Fassung davor");
    return file_end::cut_off();
  }
  return file_end::complete_at(end, end_proof::marker);
}

bool pdf_starts(std::span<const std::uint8_t> head) {
  const sv text(reinterpret_cast<const char*>(head.data()), head.size());
  return text.size() >= 8 && text.starts_with("%PDF-") && is_digit(text[5]) && text[6] == '.' && is_digit(text[7]);
}

}  // namespace rekuper::whole
