#include "pdf_syntax.hpp"

#include <algorithm>

namespace rekuper::whole::pdf {

using sv = std::string_view;

sv text_at(byte_reader& r, std::uint64_t at, std::size_t count) {
  if (at >= r.size()) return {};
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, r.size() - at));
  const auto bytes = r.view(at, count);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::optional<std::uint64_t> number_at(sv text, std::size_t& i) {
  if (i >= text.size() || !is_digit(text[i])) return std::nullopt;
  std::uint64_t n = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    if (n > (UINT64_MAX - 9) / 10) return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  return n;
}

void skip_space(sv text, std::size_t& i) {
  while (i < text.size() && is_space(text[i])) ++i;
}

std::optional<std::uint64_t> number_after(sv dictionary, sv key) {
  for (std::size_t at = dictionary.find(key); at != sv::npos; at = dictionary.find(key, at + 1)) {
    std::size_t i = at + key.size();
    if (i < dictionary.size() && !is_space(dictionary[i])) continue;  // /PrevSomething
    skip_space(dictionary, i);
    if (const auto n = number_at(dictionary, i)) return n;
  }
  return std::nullopt;
}

sv dictionary_in(sv text) {
  const std::size_t open = text.find("<<");
  if (open == sv::npos) return {};
  int depth = 0;
  for (std::size_t i = open; i + 1 < text.size(); ++i) {
    if (text[i] == '<' && text[i + 1] == '<') {
      ++depth;
      ++i;
    } else if (text[i] == '>' && text[i + 1] == '>') {
      if (--depth == 0) return text.substr(open, i + 2 - open);
      ++i;
    }
  }
  return {};
}

std::optional<std::uint64_t> startxref_before(byte_reader& r, std::uint64_t marker) {
  constexpr std::size_t before_marker = 64;  // `startxref`, its offset and line ends before `%%EOF`
  const std::uint64_t from = marker >= before_marker ? marker - before_marker : 0;
  const sv text = text_at(r, from, static_cast<std::size_t>(marker - from));
  const std::size_t keyword = text.rfind("startxref");
  if (keyword == sv::npos) return std::nullopt;
  std::size_t i = keyword + 9;
  skip_space(text, i);
  const auto offset = number_at(text, i);
  skip_space(text, i);
  if (!offset || i != text.size()) return std::nullopt;
  return offset;
}

}  // namespace rekuper::whole::pdf
