#include "adler32.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace rekuper::whole {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Adler32, SumsInPiecesAsInOneAndReducesLongRuns) {
  EXPECT_EQ(adler32_update(1, bytes_of("Wikipedia")), 0x11E60398u);
  EXPECT_EQ(adler32_update(adler32_update(1, bytes_of("Wiki")), bytes_of("pedia")), 0x11E60398u);
  // A run of 0xFF long enough to overflow 32-bit sums unless they are
  // reduced on the way; its value summed a byte at a time, reducing each step.
  const std::vector<std::uint8_t> run(100000, 0xFF);
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : run) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(adler32_update(1, run), b << 16 | a);
}

}  // namespace
}  // namespace rekuper::whole
