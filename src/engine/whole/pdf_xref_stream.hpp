#pragma once
// The entries of a PDF cross-reference stream (`N G obj << /Type /XRef /W
// [1 2 1] ... >> stream`): its data inflated, its PNG row predictors
// undone, each row read as the widths /W give, numbered by /Index.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "byte_reader.hpp"

namespace rekuper::whole::pdf {

struct xref_entry {
  std::uint64_t number = 0;
  std::uint64_t type = 1;  // 0 free, 1 in use at `field2` with generation `field3`, 2 in an object stream
  std::uint64_t field2 = 0, field3 = 0;
};

struct xref_stream {
  std::vector<xref_entry> entries;
  std::uint64_t data = 0, data_end = 0;  // where its compressed data lies
};

// The stream whose dictionary is `dictionary` (text that no read of `r`
// moves) and whose `stream` keyword ends at `keyword_end`; none where it is not deflated, its length is not
// written out, its predictor is not PNG's or its data do not decode whole.
std::optional<xref_stream> read_xref_stream(byte_reader& r, std::string_view dictionary, std::uint64_t keyword_end);

}  // namespace rekuper::whole::pdf
