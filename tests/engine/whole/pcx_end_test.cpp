// PCX: the rows decoded to the count the header gives, then the palette
// behind its marker byte where the picture has 256 colours in one plane.
#include <gtest/gtest.h>

#include "media_fixtures.hpp"
#include "sample_cases.hpp"

namespace {

using namespace rekuper::whole;
using namespace rekuper::whole::testing;

constexpr std::size_t palette_and_marker = 769;

TEST(PcxEnd, RowsThenPalette) {
  const bytes file = read_sample("image-palette.pcx");
  const std::size_t rows_end = file.size() - palette_and_marker;
  ASSERT_EQ(file[rows_end], 0x0C);

  bytes no_marker = file;
  no_marker[rows_end] = 0x0B;
  const file_end found = verdict(".pcx", no_marker);
  EXPECT_EQ(found.state, end_state::damaged);
  EXPECT_EQ(found.at, rows_end);

  for (const std::size_t cut : {rows_end, rows_end + 100, std::size_t{200}}) {
    const bytes head(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(verdict(".pcx", head).state, end_state::truncated) << cut;
  }

  // One picture row fewer in the header: the runs go on past its end.
  bytes shorter = file;
  shorter[10] = static_cast<std::uint8_t>(shorter[10] - 1);  // Ymax
  EXPECT_NE(verdict(".pcx", shorter).state, end_state::complete);
}

}  // namespace
