#pragma once
// The bits of PDF syntax that a walk over a file's revisions reads: white
// space, numbers, dictionaries by their brackets, `startxref` before a
// `%%EOF`.

#include <cstdint>
#include <optional>
#include <string_view>

#include "byte_reader.hpp"

namespace rekuper::whole::pdf {

constexpr std::string_view eof_marker = "%%EOF";
constexpr std::size_t dictionary_read = 4096;  // bytes read for a dictionary's text

inline bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text of up to `count` bytes at `at` (fewer at the source's end).
std::string_view text_at(byte_reader& r, std::uint64_t at, std::size_t count);

// The number of digits from text[i] on; i then stands after it.
std::optional<std::uint64_t> number_at(std::string_view text, std::size_t& i);

void skip_space(std::string_view text, std::size_t& i);

// The number after `key` ("/Prev") in a dictionary's text, if it has one.
std::optional<std::uint64_t> number_after(std::string_view dictionary, std::string_view key);

// The dictionary's text from its `<<` to the matching `>>`, within what is read.
std::string_view dictionary_in(std::string_view text);

// The offset named by `startxref` right before a `%%EOF` at `marker`.
std::optional<std::uint64_t> startxref_before(byte_reader& r, std::uint64_t marker);

}  // namespace rekuper::whole::pdf
