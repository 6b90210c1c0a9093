#include "join_flac.hpp"

#include <gtest/gtest.h>

#include "flac_end.hpp"
#include "join_fixtures.hpp"
#include "msb_first_crc.hpp"

namespace rekuper::whole {
namespace {

using testing::cut_at_clusters;
using testing::part_bytes;
using testing::read_sample;

join_verdict tried(const std::vector<const part_bytes*>& parts) { return testing::tried_join(".flac", parts); }

// media-tone.flac: its metadata blocks take the bytes to 8304 (a padding
// block of 8 KiB), its frames of 1152 samples follow: the fourth from 9761
// to 10314, the fifth from it, the last from 27665 to the end at 28240.
constexpr std::size_t first_frame = 8304, fourth_frame = 9761, fifth_frame = 10314;

TEST(JoinFlac, ASeamThatNoFrameRunsAcrossIsNotProven) {
  const part_bytes flac = read_sample("media-tone.flac");
  struct cut {
    const char* where;
    std::size_t cluster, seam;
  };
  const cut cuts[] = {
      {"among the metadata blocks", 2048, 3},
      {"where the frames begin", first_frame, 1},
      {"where the fifth frame begins", fifth_frame, 1},
      {"in the last frame", 512, 55},
  };
  for (const cut& c : cuts) {
    SCOPED_TRACE(c.where);
    const auto parts = cut_at_clusters(flac, c.cluster, {c.seam});
    EXPECT_EQ(tried({&parts[0], &parts[1]}), join_verdict::cannot_prove);
  }
}

TEST(JoinFlac, AFrameAcrossTheSeamMustEndWhereItsSubframesDo) {
  // A wrong piece made to pass the walk: other bytes for the rest of the
  // fourth frame, closed by the two bytes that bring its CRC-16 to 0, then
  // the file's own frames from the fifth on.
  const part_bytes flac = read_sample("media-tone.flac");
  constexpr std::size_t seam = 10240;
  static_assert(fourth_frame < seam && seam < fifth_frame);
  const part_bytes head(flac.begin(), flac.begin() + seam);
  part_bytes piece = testing::random_bytes(200, 4);
  for (std::uint8_t& b : piece) b &= 0x7F;  // no byte that could begin a frame header
  std::uint16_t crc = flac_crc16::update(0, std::span(flac).subspan(fourth_frame, seam - fourth_frame));
  crc = flac_crc16::update(crc, piece);
  piece.push_back(static_cast<std::uint8_t>(crc >> 8));
  piece.push_back(static_cast<std::uint8_t>(crc));
  piece.insert(piece.end(), flac.begin() + fifth_frame, flac.end());

  part_bytes joined_bytes = head;
  joined_bytes.insert(joined_bytes.end(), piece.begin(), piece.end());
  memory_source joined_alone(joined_bytes);
  ASSERT_EQ(flac_end(joined_alone).state, end_state::complete);
  EXPECT_EQ(tried({&head, &piece}), join_verdict::fails);
}

}  // namespace
}  // namespace rekuper::whole
