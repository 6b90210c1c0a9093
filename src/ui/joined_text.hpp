#pragma once
// Texts joined at compile time from string literals and other joined texts,
// so that a caption made of the product's texts names each of them once.

#include <array>
#include <cstddef>
#include <string_view>

namespace rekuper::ui {

template <std::size_t Size>
struct joined_text {
  std::array<char, Size + 1> characters{};  // with a closing zero

  constexpr std::string_view view() const { return {characters.data(), Size}; }
  constexpr operator std::string_view() const { return view(); }
};

namespace detail {

template <typename Text>
struct text_length;
template <std::size_t Size>
struct text_length<char[Size]> {
  static constexpr std::size_t value = Size - 1;  // without the closing zero
};
template <std::size_t Size>
struct text_length<joined_text<Size>> {
  static constexpr std::size_t value = Size;
};

template <std::size_t Size>
constexpr std::string_view as_view(const char (&text)[Size]) {
  return {text, Size - 1};
}
template <std::size_t Size>
constexpr std::string_view as_view(const joined_text<Size>& text) {
  return text.view();
}

}  // namespace detail

// join("Version ", version_text) holds "Version 0.9.1".
template <typename... Parts>
constexpr auto join(const Parts&... parts) {
  constexpr std::size_t size = (detail::text_length<Parts>::value + ...);
  joined_text<size> out;
  std::size_t at = 0;
  for (const std::string_view part : {detail::as_view(parts)...})
    for (const char c : part) out.characters[at++] = c;
  return out;
}

}  // namespace rekuper::ui
