#include "pdf_xref_stream.hpp"

#include <array>
#include <cstdlib>

#include "deflate_stream.hpp"
#include "pdf_syntax.hpp"

namespace rekuper::whole::pdf {
namespace {

using sv = std::string_view;

constexpr std::size_t most_data = 16u << 20;  // inflated: far more than a table of a million objects
constexpr unsigned widest_field = 8;

// The numbers of the array after `key`: `/W [1 2 1]`.
std::vector<std::uint64_t> array_after(sv dictionary, sv key) {
  std::vector<std::uint64_t> numbers;
  const std::size_t at = dictionary.find(key);
  if (at == sv::npos) return numbers;
  std::size_t i = at + key.size();
  skip_space(dictionary, i);
  if (i >= dictionary.size() || dictionary[i] != '[') return numbers;
  for (++i;;) {
    skip_space(dictionary, i);
    const auto n = number_at(dictionary, i);
    if (!n) break;
    numbers.push_back(*n);
  }
  return numbers;
}

std::uint8_t paeth(std::uint8_t left, std::uint8_t up, std::uint8_t up_left) {
  const int p = left + up - up_left;
  const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - up_left);
  if (pa <= pb && pa <= pc) return left;
  return pb <= pc ? up : up_left;
}

// PNG's row filters undone in place, one byte a pixel; the rows then stand
// without their filter bytes.
bool undo_png_predictor(std::vector<std::uint8_t>& data, std::size_t columns) {
  const std::size_t stride = columns + 1;
  if (columns == 0 || data.size() % stride != 0) return false;
  std::vector<std::uint8_t> rows;
  rows.reserve(data.size() / stride * columns);
  std::vector<std::uint8_t> previous(columns, 0);
  for (std::size_t at = 0; at < data.size(); at += stride) {
    const std::uint8_t filter = data[at];
    std::vector<std::uint8_t> row(data.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                  data.begin() + static_cast<std::ptrdiff_t>(at + stride));
    for (std::size_t x = 0; x < columns; ++x) {
      const std::uint8_t left = x > 0 ? row[x - 1] : 0, up = previous[x], up_left = x > 0 ? previous[x - 1] : 0;
      switch (filter) {
        case 0:
          break;
        case 1:
          row[x] = static_cast<std::uint8_t>(row[x] + left);
          break;
        case 2:
          row[x] = static_cast<std::uint8_t>(row[x] + up);
          break;
        case 3:
          row[x] = static_cast<std::uint8_t>(row[x] + (left + up) / 2);
          break;
        case 4:
          row[x] = static_cast<std::uint8_t>(row[x] + paeth(left, up, up_left));
          break;
        default:
          return false;
      }
    }
    rows.insert(rows.end(), row.begin(), row.end());
    previous = std::move(row);
  }
  data = std::move(rows);
  return true;
}

}  // namespace

std::optional<xref_stream> read_xref_stream(byte_reader& r, sv dictionary, std::uint64_t keyword_end) {
  // The data after the keyword's line end, /Length bytes of it.
  const sv eol = text_at(r, keyword_end, 2);
  std::uint64_t data = keyword_end;
  if (eol.starts_with("\r\n")) data += 2;
  else if (eol.starts_with("\n")) data += 1;
  else return std::nullopt;
  const std::size_t length_key = dictionary.find("/Length");
  if (length_key == sv::npos) return std::nullopt;
  std::size_t i = length_key + 7;
  skip_space(dictionary, i);
  const auto length = number_at(dictionary, i);
  std::size_t after = i;
  skip_space(dictionary, after);
  if (!length || (after < dictionary.size() && is_digit(dictionary[after]))) return std::nullopt;  // `6 0 R`
  if (data > r.size() || *length > r.size() - data || *length < 6) return std::nullopt;

  const std::size_t filter = dictionary.find("/Filter");
  if (filter == sv::npos) return std::nullopt;
  std::size_t f = filter + 7;
  skip_space(dictionary, f);
  if (f < dictionary.size() && dictionary[f] == '[') {
    ++f;
    skip_space(dictionary, f);
  }
  if (!dictionary.substr(f).starts_with("/FlateDecode")) return std::nullopt;

  const std::vector<std::uint64_t> widths = array_after(dictionary, "/W");
  if (widths.size() != 3) return std::nullopt;
  std::size_t row = 0;
  for (const std::uint64_t w : widths) {
    if (w > widest_field) return std::nullopt;
    row += static_cast<std::size_t>(w);
  }
  if (row == 0) return std::nullopt;
  std::vector<std::uint64_t> index = array_after(dictionary, "/Index");
  if (index.empty()) {
    const auto size = number_after(dictionary, "/Size");
    if (!size) return std::nullopt;
    index = {0, *size};
  }
  if (index.size() % 2 != 0) return std::nullopt;

  std::vector<std::uint8_t> bytes;
  deflate_decoder inflater;
  const deflate_end decoded = inflater.decode(r, data + 2, data + *length, {true, &bytes, most_data});
  if (decoded.result != deflate_end::outcome::complete || decoded.size > most_data) return std::nullopt;
  const auto stored = r.u32be(decoded.end);
  if (!stored || *stored != decoded.adler) return std::nullopt;

  const auto predictor = number_after(dictionary, "/Predictor");
  if (predictor && *predictor >= 10) {
    const auto columns = number_after(dictionary, "/Columns");
    if (!undo_png_predictor(bytes, static_cast<std::size_t>(columns.value_or(1)))) return std::nullopt;
  } else if (predictor && *predictor != 1) {
    return std::nullopt;
  }

  xref_stream read;
  read.data = data;
  read.data_end = data + *length;
  std::size_t at = 0;
  for (std::size_t s = 0; s < index.size(); s += 2) {
    for (std::uint64_t k = 0; k < index[s + 1]; ++k, at += row) {
      if (at + row > bytes.size()) return std::nullopt;
      std::array<std::uint64_t, 3> fields{1, 0, 0};  // a type of width 0 is 1
      std::size_t b = at;
      for (std::size_t w = 0; w < 3; ++w) {
        if (widths[w] == 0) continue;
        fields[w] = 0;
        for (std::uint64_t n = 0; n < widths[w]; ++n) fields[w] = fields[w] << 8 | bytes[b++];
      }
      read.entries.push_back({index[s] + k, fields[0], fields[1], fields[2]});
    }
  }
  return read;
}

}  // namespace rekuper::whole::pdf
