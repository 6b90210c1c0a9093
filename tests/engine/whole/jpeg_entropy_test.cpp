// The strict reading of entropy-coded data: Huffman tables, stuffed bytes,
// the padding before a marker, restart markers.
#include "jpeg_entropy.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "byte_source.hpp"

namespace rekuper::whole {
namespace {

using bytes = std::vector<std::uint8_t>;

// Counts of codes per length 1..16, then the values.
bytes table_bytes(std::vector<std::uint8_t> counts, const bytes& values) {
  counts.resize(16, 0);
  counts.insert(counts.end(), values.begin(), values.end());
  return counts;
}

// A = 0, B = 10, C = 110.
huffman_table abc() {
  std::size_t used = 0;
  return *huffman_table::from(table_bytes({1, 1, 1}, {'A', 'B', 'C'}), used);
}

TEST(JpegEntropy, TablesThatOverflowTheirCodeSpaceOrRunShortAreRefused) {
  std::size_t used = 0;
  EXPECT_FALSE(huffman_table::from(table_bytes({2, 1}, {1, 2, 3}), used));  // two codes of one bit leave none for two
  EXPECT_FALSE(huffman_table::from(table_bytes({0, 5}, {1, 2, 3, 4, 5}), used));
  EXPECT_FALSE(huffman_table::from(table_bytes({1, 1}, {1}), used));  // a value missing
  ASSERT_TRUE(huffman_table::from(table_bytes({0, 4}, {1, 2, 3, 4}), used));
  EXPECT_EQ(used, 20u);
}

TEST(JpegEntropy, CodesUpToTheMarkerAndItsPadding) {
  const huffman_table table = abc();
  struct data_case {
    bytes data;
    bool closes;  // padding of ones and nothing more before the marker
  };
  // A B B A = 0 10 10 0, then two bits of padding.
  const data_case cases[] = {
      {{0x53, 0xFF, 0xD9}, true},
      {{0x51, 0xFF, 0xD9}, false},        // padding not all ones
      {{0x53, 0x00, 0xFF, 0xD9}, false},  // a byte of data more
      {{0x53, 0xFF, 0xFF, 0xD9}, true},   // fill bytes before the marker
  };
  for (const data_case& c : cases) {
    memory_source source(c.data);
    entropy_bits bits(source, 0);
    std::string decoded;
    for (int i = 0; i < 4; ++i) decoded += static_cast<char>(bits.decode(table, false).value_or('?'));
    EXPECT_EQ(decoded, "ABBA");
    EXPECT_FALSE(bits.overrun());
    EXPECT_EQ(bits.closing_marker(), c.closes ? std::optional<std::uint8_t>(0xD9) : std::nullopt);
  }
}

TEST(JpegEntropy, StuffedBytesAreDataAndTheMarkerEndsIt) {
  const bytes data{0xFF, 0x00, 0xC0, 0xFF, 0xD0, 0x7F, 0xFF, 0xD9};
  memory_source source(data);
  entropy_bits bits(source, 0);
  EXPECT_EQ(bits.bits(8), 0xFFu);
  EXPECT_EQ(bits.decode(abc(), false), std::optional<std::uint8_t>('C'));  // 110, then 00000 ...
  EXPECT_EQ(bits.closing_marker(), std::nullopt);                          // ... not ones
  // After a restart the data goes on afresh: 0 then seven ones of padding.
  memory_source clean(std::span<const std::uint8_t>(data).subspan(3));
  entropy_bits after(clean, 0);
  EXPECT_EQ(after.closing_marker(), std::optional<std::uint8_t>(0xD0));  // an empty interval
  after.restart();
  EXPECT_EQ(after.decode(abc(), false), std::optional<std::uint8_t>('A'));
  EXPECT_EQ(after.closing_marker(), std::optional<std::uint8_t>(0xD9));
  // Taking more bits than the data holds before its marker.
  after.restart();
  after.bits(8);
  EXPECT_TRUE(after.overrun());
}

TEST(JpegEntropy, TheLastRestartMarkerBeforeALimit) {
  const bytes data{0x11, 0xFF, 0xD0, 0x33, 0xFF, 0x00, 0xFF, 0xD1, 0x44, 0xFF, 0xD9, 0xFF, 0xD2};
  memory_source source(data);
  byte_reader reader(source);
  const restart_point all = last_restart_before(reader, 0, data.size());
  EXPECT_EQ(all.count, 2u);  // the data ends at FF D9
  EXPECT_EQ(all.data_at, 8u);
  const restart_point first = last_restart_before(reader, 0, 7);  // D1's code past the limit
  EXPECT_EQ(first.count, 1u);
  EXPECT_EQ(first.data_at, 3u);
}

}  // namespace
}  // namespace rekuper::whole
