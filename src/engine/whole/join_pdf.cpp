#include "join_pdf.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "byte_reader.hpp"
#include "join_pdf_stream.hpp"
#include "pdf_syntax.hpp"
#include "pdf_xref_stream.hpp"

namespace rekuper::whole {
namespace {

using sv = std::string_view;
using namespace pdf;

constexpr std::size_t entry_size = 20;          // `0000012345 00000 n` and its line end
constexpr std::size_t object_header_read = 48;  // `N G obj` with room for long numbers and spaces
// Bounds of a walk over made-up bytes: sections of the chain, subsections
// of one table.
constexpr unsigned most_sections = 4096, most_subsections = 4096;

class offset_proof {
 public:
  explicit offset_proof(joined_source& candidate)
      : candidate_(candidate), reader_(candidate), proven_(candidate.starts().size(), false) {}

  join_verdict run(std::uint64_t end) {
    if (pdf_streams_across_seams(candidate_, &proven_) == join_verdict::fails) return join_verdict::fails;
    const sv tail = text_at(reader_, end >= 8 ? end - 8 : 0, 8);
    const std::size_t marker = tail.rfind(eof_marker);
    if (marker == sv::npos) return join_verdict::cannot_prove;
    std::optional<std::uint64_t> next = startxref_before(reader_, end - tail.size() + marker);
    std::set<std::uint64_t> seen;
    for (unsigned sections = 0; next; ++sections) {
      if (sections == most_sections || !seen.insert(*next).second) return join_verdict::cannot_prove;
      const join_verdict section = section_at(*next, next);
      if (section != join_verdict::passes) return section;
    }
    const bool all = std::all_of(proven_.begin() + 1, proven_.end(), [](bool p) { return p; });
    return all ? join_verdict::passes : join_verdict::cannot_prove;
  }

 private:
  // The section at `at`; `prev` becomes the one its trailer names before it.
  join_verdict section_at(std::uint64_t at, std::optional<std::uint64_t>& prev) {
    prev.reset();
    const sv head = text_at(reader_, at, dictionary_read);
    std::size_t i = 0;
    skip_space(head, i);
    if (head.substr(i).starts_with("xref")) return table_at(at + i + 4, prev);
    // A cross-reference stream: `N G obj << /Type /XRef ... >> stream`.
    const auto number = number_at(head, i);
    if (!number || i >= head.size() || !is_space(head[i])) return join_verdict::fails;
    skip_space(head, i);
    if (!number_at(head, i)) return join_verdict::fails;
    skip_space(head, i);
    if (!head.substr(i).starts_with("obj")) return join_verdict::fails;
    const sv dictionary = dictionary_in(head.substr(i + 3));
    if (dictionary.find("/XRef") == sv::npos) return join_verdict::fails;
    prev = number_after(dictionary, "/Prev");
    std::size_t keyword = static_cast<std::size_t>(dictionary.data() - head.data()) + dictionary.size();
    skip_space(head, keyword);
    if (!head.substr(keyword).starts_with("stream")) return join_verdict::cannot_prove;
    // Kept apart: reading the stream moves the reader's block under the text.
    const std::string kept(dictionary);
    const auto stream = read_xref_stream(reader_, kept, at + keyword + 6);
    if (!stream) return join_verdict::cannot_prove;
    bool landed = false;
    for (const xref_entry& entry : stream->entries) {
      if (entry.type != 1) continue;
      if (!object_at(entry.field2, entry.number, entry.field3)) return join_verdict::fails;
      holds(entry.field2);
      landed = true;
    }
    // The parts that hold the entries, where they name objects that stand.
    if (landed)
      for (std::uint64_t part_at = stream->data; part_at < stream->data_end; part_at = next_part(part_at))
        holds(part_at);
    return join_verdict::passes;
  }

  join_verdict table_at(std::uint64_t pos, std::optional<std::uint64_t>& prev) {
    for (unsigned subsections = 0; subsections < most_subsections; ++subsections) {
      const sv line = text_at(reader_, pos, 64);
      std::size_t j = 0;
      skip_space(line, j);
      if (line.substr(j).starts_with("trailer")) {
        const sv dictionary = dictionary_in(text_at(reader_, pos + j, dictionary_read));
        if (dictionary.empty()) return join_verdict::cannot_prove;
        prev = number_after(dictionary, "/Prev");
        // A file written for readers of both: a stream beside the table.
        if (const auto beside = number_after(dictionary, "/XRefStm")) {
          std::optional<std::uint64_t> ignored;
          return section_at(*beside, ignored);
        }
        return join_verdict::passes;
      }
      const auto first = number_at(line, j);
      if (!first || j >= line.size() || line[j] != ' ') return join_verdict::cannot_prove;
      skip_space(line, j);
      const auto count = number_at(line, j);
      if (!count || *count > (reader_.size() - pos) / entry_size) return join_verdict::cannot_prove;
      // The line ends in one or two characters; the entries follow.
      while (j < line.size() && (line[j] == ' ' || line[j] == '\t')) ++j;
      if (j < line.size() && line[j] == '\r') ++j;
      if (j < line.size() && line[j] == '\n') ++j;
      pos += j;
      for (std::uint64_t k = 0; k < *count; ++k, pos += entry_size) {
        const join_verdict entry = entry_at(pos, *first + k);
        if (entry != join_verdict::passes) return entry;
      }
    }
    return join_verdict::cannot_prove;
  }

  // `oooooooooo ggggg n`: an object in use at offset o with generation g.
  join_verdict entry_at(std::uint64_t pos, std::uint64_t number) {
    const sv entry = text_at(reader_, pos, entry_size);
    if (entry.size() != entry_size || entry[10] != ' ' || entry[16] != ' ') return join_verdict::cannot_prove;
    std::size_t i = 0;
    const auto offset = number_at(entry, i);
    if (i != 10) return join_verdict::cannot_prove;
    i = 11;
    const auto generation = number_at(entry, i);
    if (i != 16) return join_verdict::cannot_prove;
    if (entry[17] == 'f') return join_verdict::passes;
    if (entry[17] != 'n') return join_verdict::cannot_prove;
    if (!object_at(*offset, number, *generation)) return join_verdict::fails;
    holds(*offset);
    holds(pos);
    return join_verdict::passes;
  }

  // Whether `number generation obj` begins right at `at`.
  bool object_at(std::uint64_t at, std::uint64_t number, std::uint64_t generation) {
    if (at >= candidate_.size()) return false;
    char bytes[object_header_read];
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof bytes, candidate_.size() - at));
    if (!candidate_.read(at, std::span(reinterpret_cast<std::uint8_t*>(bytes), count))) return false;
    const sv text(bytes, count);
    std::size_t i = 0;
    if (number_at(text, i) != number || i >= text.size() || !is_space(text[i])) return false;
    skip_space(text, i);
    if (number_at(text, i) != generation || i >= text.size() || !is_space(text[i])) return false;
    skip_space(text, i);
    return text.substr(i).starts_with("obj");
  }

  std::size_t part_of(std::uint64_t at) const {
    const auto starts = candidate_.starts();
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1);
  }
  // Where the part after the one that holds `at` begins.
  std::uint64_t next_part(std::uint64_t at) const {
    const auto starts = candidate_.starts();
    const std::size_t part = part_of(at);
    return part + 1 < starts.size() ? starts[part + 1] : candidate_.size();
  }
  // The part that holds byte `at` is proven.
  void holds(std::uint64_t at) { proven_[part_of(at)] = true; }

  joined_source& candidate_;
  byte_reader reader_;
  std::vector<bool> proven_;  // by part, the head first
};

}  // namespace

join_verdict pdf_offsets_across_seams(joined_source& candidate, std::uint64_t end) {
  return offset_proof(candidate).run(end);
}

}  // namespace rekuper::whole
