#include "tiff_end.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "fixture_fields.hpp"
#include "sample_cases.hpp"
#include "validators.hpp"

namespace {

using namespace rekuper::whole;
using namespace rekuper::whole::testing;

// A little-endian TIFF written as the fields say: header, IFD at `ifd`
// with the entries given (tag, type, count, value), next IFD `next`.
struct entry {
  std::uint16_t tag, type;
  std::uint32_t count, value;
};

void put_ifd(bytes& file, std::size_t ifd, const std::vector<entry>& entries, std::uint32_t next) {
  put_le(file, ifd, entries.size(), 2);
  std::size_t at = ifd + 2;
  for (const entry& e : entries) {
    put_le(file, at, e.tag, 2), put_le(file, at + 2, e.type, 2), put_le(file, at + 4, e.count, 4), put_le(file, at + 8, e.value, 4);
    at += 12;
  }
  put_le(file, at, next, 4);
}

bytes header(std::uint32_t first_ifd) {
  bytes file = {'I', 'I', 0x2A, 0, 0, 0, 0, 0};
  put_le(file, 4, first_ifd, 4);
  return file;
}

// The end is the furthest of IFDs, values and strips, wherever each lies.
TEST(TiffEnd, FurthestPiece) {
  // Strips at 8 (100 bytes) and 2000 (50 bytes), their tables at 300 and
  // 308, the IFD at 400 with a value of 16 bytes at 600.
  bytes file = header(400);
  put_le(file, 300, 8, 4), put_le(file, 304, 2000, 4), put_le(file, 308, 100, 4), put_le(file, 312, 50, 4);
  put_ifd(file, 400, {{256, 3, 1, 10}, {273, 4, 2, 300}, {279, 4, 2, 308}, {282, 5, 2, 600}}, 0);
  file.resize(2050, 0x55);
  const std::uint64_t end = file.size();
  file.resize(end + 700, 0);
  const file_end found = judged(tiff_end, file);
  ASSERT_EQ(found.state, end_state::complete) << found.reason;
  EXPECT_EQ(found.end, end);
  EXPECT_EQ(found.proof, end_proof::marker);

  file.resize(end - 1);  // the last strip cut
  EXPECT_EQ(judged(tiff_end, file).state, end_state::truncated);
}

// Further IFDs: the chain and an Exif IFD; the furthest of them ends it.
TEST(TiffEnd, ChainAndSubIfds) {
  bytes file = header(8);
  put_ifd(file, 8, {{256, 3, 1, 10}, {273, 4, 1, 100}, {279, 4, 1, 20}, {34665, 4, 1, 500}}, 200);
  put_ifd(file, 200, {{256, 3, 1, 10}}, 0);
  put_ifd(file, 500, {{36864, 7, 4, 0x30333230}}, 0);
  const file_end found = judged(tiff_end, file);
  ASSERT_EQ(found.state, end_state::complete) << found.reason;
  EXPECT_EQ(found.end, 500u + 2 + 12 + 4);

  put_le(file, 8 + 2 + 3 * 12 + 8, 5000, 4);  // the Exif IFD beyond the end
  EXPECT_EQ(judged(tiff_end, file).state, end_state::truncated);
}

TEST(TiffEnd, LoopsAndBrokenTables) {
  bytes loop = header(8);  // an IFD that names itself as the next
  put_ifd(loop, 8, {{256, 3, 1, 10}}, 8);
  EXPECT_EQ(judged(tiff_end, loop).state, end_state::complete);

  bytes no_counts = header(8);  // strips without their lengths
  put_ifd(no_counts, 8, {{273, 4, 1, 100}}, 0);
  EXPECT_EQ(judged(tiff_end, no_counts).state, end_state::damaged);

  bytes first_beyond = header(90000);
  first_beyond.resize(100, 0);
  EXPECT_EQ(judged(tiff_end, first_beyond).state, end_state::truncated);

  bytes into_header = header(2);
  into_header.resize(100, 0);
  EXPECT_EQ(judged(tiff_end, into_header).state, end_state::damaged);
}

// A little-endian BigTIFF: the 16-byte header, IFDs with 64-bit counts and
// offsets and 20-byte entries (values of up to 8 bytes in the entry).
struct big_entry {
  std::uint16_t tag, type;
  std::uint64_t count, value;
};

bytes big_header(std::uint64_t first_ifd) {
  bytes file = {'I', 'I', 0x2B, 0, 8, 0, 0, 0};
  put_le(file, 8, first_ifd, 8);
  return file;
}

void put_big_ifd(bytes& file, std::size_t ifd, const std::vector<big_entry>& entries, std::uint64_t next) {
  put_le(file, ifd, entries.size(), 8);
  std::size_t at = ifd + 8;
  for (const big_entry& e : entries) {
    put_le(file, at, e.tag, 2), put_le(file, at + 2, e.type, 2), put_le(file, at + 4, e.count, 8),
        put_le(file, at + 12, e.value, 8);
    at += 20;
  }
  put_le(file, at, next, 8);
}

TEST(TiffEnd, BigTiffFurthestStripOrIfd) {
  // Two strips by LONG8 offsets (a table of two at 200) and their lengths
  // (two SHORTs in the entry), the IFD at 16, a second IFD at 3000 by IFD8.
  bytes file = big_header(16);
  put_le(file, 200, 300, 8), put_le(file, 208, 2400, 8);
  put_big_ifd(file, 16, {{256, 3, 1, 10}, {273, 16, 2, 200}, {279, 3, 2, 100 | 600u << 16}}, 0);
  file.resize(3000, 0x55);
  const std::uint64_t strips_end = 2400 + 600;
  EXPECT_EQ(judged(tiff_end, file).end, strips_end);

  put_big_ifd(file, 16, {{256, 3, 1, 10}, {273, 16, 2, 200}, {279, 3, 2, 100 | 600u << 16}, {330, 18, 1, 3000}}, 0);
  put_big_ifd(file, 3000, {{256, 3, 1, 10}}, 0);
  const std::uint64_t end = 3000 + 8 + 20 + 8;
  ASSERT_EQ(file.size(), end);
  file.resize(end + 900, 0);
  const file_end found = judged(tiff_end, file);
  ASSERT_EQ(found.state, end_state::complete) << found.reason;
  EXPECT_EQ(found.end, end);

  bytes cut(file.begin(), file.begin() + 2900);  // inside the second strip
  EXPECT_EQ(judged(tiff_end, cut).state, end_state::truncated);

  bytes wrong_width = file;  // offsets of 4 bytes are no BigTIFF
  wrong_width[4] = 4;
  EXPECT_EQ(judged(tiff_end, wrong_width).state, end_state::damaged);
  EXPECT_FALSE(starts_tiff(std::span<const std::uint8_t>(wrong_width).first(16)));
  EXPECT_TRUE(starts_tiff(std::span<const std::uint8_t>(file).first(16)));
}

// The raw formats built on TIFF are walked as TIFF is.
TEST(TiffEnd, RawFormatsBuiltOnTiff) {
  const bytes sample = read_sample("image-two-pages.tif");
  bytes file = sample;
  file.resize(sample.size() + 4096, 0);
  for (const char* extension : {".tif", ".dng", ".cr2", ".nef", ".arw"}) {
    const validator_row* row = validator_for(extension);
    ASSERT_NE(row, nullptr) << extension;
    memory_source source(file);
    const file_end found = row->validate(source);
    EXPECT_EQ(found.state, end_state::complete) << extension;
    EXPECT_EQ(found.end, sample.size()) << extension;
  }
}

}  // namespace
