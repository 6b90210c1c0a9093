#pragma once
// Small file contents with known identification, for runs over folders.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

namespace rekuper::testing {

// Begins FF D8 FF E0: a JPEG image (".jpg").
inline std::vector<std::uint8_t> jpeg_sample() {
  std::vector<std::uint8_t> out = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01};
  for (int i = 0; i < 300; ++i) out.push_back(static_cast<std::uint8_t>('a' + i % 7));
  return out;
}

// Begins "%PDF": a PDF document (".pdf").
inline std::vector<std::uint8_t> pdf_sample() {
  constexpr std::string_view text = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n%%EOF\n";
  return {text.begin(), text.end()};
}

// Plain text that no head rule matches.
inline std::vector<std::uint8_t> unknown_sample() {
  constexpr std::string_view text = "just some words, nothing a signature would know about\n";
  return {text.begin(), text.end()};
}

// An Office compound document head (D0 CF 11 E0 ...) in a file of `size`
// blank bytes that says "Microsoft Word" at `word_at`: found only by the deep
// scan, as ".doc".
inline std::vector<std::uint8_t> office_sample(std::size_t size, std::size_t word_at) {
  std::vector<std::uint8_t> out(size, 0x20);
  constexpr std::uint8_t head[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(std::begin(head), std::end(head), out.begin());
  constexpr std::string_view word = "Microsoft Word";
  std::copy(word.begin(), word.end(), out.begin() + static_cast<std::ptrdiff_t>(word_at));
  return out;
}

}  // namespace rekuper::testing
