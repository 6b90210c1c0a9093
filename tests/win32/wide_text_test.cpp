// UTF-8 <-> UTF-16 for the names of the wide Windows calls.

#include "wide_text.hpp"

#include <gtest/gtest.h>

#include "messages.hpp"

namespace rekuper::win32 {
namespace {

TEST(WideText, RoundTripsEveryUtf16NameIncludingUnpairedSurrogates) {
  const std::wstring names[] = {
      L"",
      L"FILE0000.CHK",
      L"Gr\u00FC\u00DFe \u20AC.CHK",
      L"\U0001F600\U00010000\U0010FFFF",
      std::wstring(1, wchar_t(0xD800)) + L"x",        // a lone high surrogate
      L"x" + std::wstring(1, wchar_t(0xDFFF)),        // a lone low surrogate
      std::wstring{wchar_t(0xDC00), wchar_t(0xD800)}  // the pair the wrong way round
  };
  for (const std::wstring& name : names) EXPECT_EQ(to_wide(to_utf8(name)), name);
  EXPECT_EQ(to_utf8(L"\u00FC\U0001F600"), "\xC3\xBC\xF0\x9F\x98\x80");
  // The log shows a lone surrogate's three bytes as replacement characters.
  EXPECT_EQ(display_name(to_utf8(std::wstring(1, wchar_t(0xD800)))), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(WideText, InvalidUtf8BecomesReplacementCharacters) {
  struct {
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {"a\xFF"
       "b",
       L"a\uFFFDb"},
      {"\xC3", L"\uFFFD"},              // cut short
      {"\xC0\xAF", L"\uFFFD\uFFFD"},    // overlong
      {"\xE0\x80\xAF", L"\uFFFD"},      // overlong, three bytes
      {"\xF4\x90\x80\x80", L"\uFFFD"},  // beyond U+10FFFF
      {"\xE2\x82\xAC", L"\u20AC"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_wide(c.bytes), c.wide) << c.bytes;
}

}  // namespace
}  // namespace rekuper::win32
