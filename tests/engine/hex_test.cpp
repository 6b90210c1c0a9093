// Rendering of bytes and texts as upper-case hex text.

#include "hex.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rekuper {
namespace {

std::string two_digits(unsigned value) {
  constexpr char digits[] = "0123456789ABCDEF";
  return {digits[value / 16], digits[value % 16]};
}

TEST(BufferToHex, RendersEveryByteValueAsItsTwoDigitsInOrder) {
  std::vector<std::uint8_t> all(256);
  std::string expected;
  for (unsigned b = 0; b < 256; ++b) {
    all[b] = static_cast<std::uint8_t>(b);
    expected += two_digits(b);
    // Each value alone, too: zero, the control codes, the space, 7F and the
    // bytes above 7F are no blanks here.
    const std::array<std::uint8_t, 1> one{static_cast<std::uint8_t>(b)};
    EXPECT_EQ(BufferToHex(one, 0), two_digits(b)) << "byte " << b;
  }
  EXPECT_EQ(BufferToHex(all, 255), expected);
  EXPECT_EQ(BufferToHex(all, 255).size(), 512u);
}

TEST(BufferToHex, RendersUpToTheLastIndexOnly) {
  const std::vector<std::uint8_t> bytes{0x00, 0x1C, 0x20, 0x41, 0xFF, 0x7F, 0x80};
  EXPECT_EQ(BufferToHex(bytes, 4), "001C2041FF");
  EXPECT_EQ(BufferToHex(bytes, 0), "00");
  EXPECT_EQ(BufferToHex(bytes, 6), "001C2041FF7F80");
  EXPECT_EQ(BufferToHex(bytes, -1), "");
  EXPECT_EQ(BufferToHex(bytes, -1000), "");
  EXPECT_EQ(BufferToHex({}, -1), "");
}

TEST(BufferToHex, HeadGivesTwoHundredFiftySixUpperCaseDigitsWhateverItHolds) {
  for (std::uint8_t fill : {0x00, 0x20, 0xAB, 0xFF}) {
    std::array<std::uint8_t, 128> head{};
    head.fill(fill);
    head[5] = 0xcd;
    head[127] = 0xef;
    const std::string text = BufferToHex(head, 127);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(text.substr(10, 2), "CD");
    EXPECT_EQ(text.substr(254), "EF");
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
  }
}

TEST(TextToHex, BlankTextGivesNothingOtherwiseEveryCharacterCounts) {
  struct case_ {
    std::string text;
    std::string hex;
  };
  const case_ cases[] = {
      {"", ""},
      {" ", ""},
      {std::string("\0\t\r\n \x1F", 6), ""},
      {" A ", "204120"},
      {"A", "41"},
      {"\x7F", "7F"},
      {std::string("\0A\0", 3), "004100"},
      {"\x80", "80"},  // above 127 the comparison is unsigned: no blank
      {"\xFF ", "FF20"},
      {"ab", "6162"},
      {"\xE4z", "E47A"},
  };
  for (const case_& c : cases) EXPECT_EQ(TextToHex(c.text), c.hex) << '"' << c.text << '"';
}

}  // namespace
}  // namespace rekuper
