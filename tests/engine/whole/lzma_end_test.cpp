// The .lzma walk: the stream decoded to its end marker or its stated size.
#include <gtest/gtest.h>

#include "fixture_fields.hpp"
#include "lzma_end.hpp"
#include "sample_cases.hpp"

namespace {

using namespace rekuper::whole;
using rekuper::whole::testing::bytes;
using rekuper::whole::testing::judged;
using rekuper::whole::testing::put_le;

// python3's lzma wrote 36,392 bytes of text and 6,000 of noise, size not
// stored, an end marker after them.
constexpr std::uint64_t python_sample_data = 36392 + 6000;

TEST(LzmaEnd, StatedSizeMustBeWhatTheStreamHolds) {
  const bytes sample = rekuper::whole::testing::read_sample("archive-python.lzma");
  struct stated {
    std::uint64_t size;
    end_state expected;
  };
  for (const stated s : {stated{python_sample_data, end_state::complete}, stated{python_sample_data - 1, end_state::damaged},
                         stated{python_sample_data + 1, end_state::damaged}}) {
    bytes file = sample;
    put_le(file, 5, s.size, 8);
    file.resize(file.size() + 4096, 0);
    const file_end found = judged(lzma_end, file);
    EXPECT_EQ(found.state, s.expected) << s.size << ": " << found.reason;
    if (s.expected == end_state::complete) EXPECT_EQ(found.end, sample.size());
  }
}

TEST(LzmaEnd, ChangedDataIsNeverComplete) {
  const bytes sample = rekuper::whole::testing::read_sample("archive-python.lzma");
  for (std::size_t at : {std::size_t{20}, std::size_t{3000}, sample.size() / 2, sample.size() - 8}) {
    bytes file = sample;
    file[at] ^= 0x24;
    file.resize(file.size() + 4096, 0);
    const file_end found = judged(lzma_end, file);
    EXPECT_NE(found.state, end_state::complete) << "changed at " << at;
  }
}

TEST(LzmaEnd, CutAndFollowedByZerosIsTruncated) {
  const bytes sample = rekuper::whole::testing::read_sample("archive-xz-alone.lzma");
  bytes file(sample.begin(), sample.begin() + 8192);
  file.resize(65536, 0);
  EXPECT_EQ(judged(lzma_end, file).state, end_state::truncated);
}

TEST(LzmaEnd, HeadersThatCannotBe) {
  const bytes sample = rekuper::whole::testing::read_sample("archive-python.lzma");
  bytes properties = sample;
  properties[0] = 225;  // beyond pb 4, lp 4, lc 8
  EXPECT_EQ(judged(lzma_end, properties).state, end_state::damaged);
  bytes first_byte = sample;
  first_byte[13] = 1;  // the range coder's first byte is always 0
  EXPECT_EQ(judged(lzma_end, first_byte).state, end_state::damaged);
  EXPECT_TRUE(lzma_starts(std::span<const std::uint8_t>(sample).first(64)));
  EXPECT_FALSE(lzma_starts(std::span<const std::uint8_t>(properties).first(64)));
  EXPECT_FALSE(lzma_starts(std::span<const std::uint8_t>(first_byte).first(64)));
}

}  // namespace
