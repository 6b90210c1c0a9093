#include "join_mp4.hpp"

#include <gtest/gtest.h>

#include "iso_media_end.hpp"
#include "join_fixtures.hpp"
#include "join_matcher.hpp"

namespace rekuper::whole {
namespace {

using testing::concatenated;
using testing::cut_at_clusters;
using testing::part_bytes;
using testing::prove_parts;
using testing::read_sample;

struct mp4_case {
  const char* sample;
  std::size_t cluster;
  std::vector<std::size_t> seams;  // the clusters where pieces begin
};

// H.264 with AAC: the movie box last (in the last piece) and first (in the
// head).
const mp4_case cases[] = {
    {"join-moov-last.mp4", 4096, {2}},
    {"join-moov-last.mp4", 4096, {1, 3}},
    {"join-moov-last.mp4", 4096, {1, 2, 4}},
    {"join-faststart.mp4", 4096, {1}},
    {"join-faststart.mp4", 4096, {1, 3}},
    {"join-faststart.mp4", 2048, {2, 5, 7}},
};

std::vector<const part_bytes*> in_order(const std::vector<part_bytes>& parts) {
  std::vector<const part_bytes*> order;
  for (const part_bytes& part : parts) order.push_back(&part);
  return order;
}

TEST(JoinMp4, TheSamplesInThePiecesAreFramedAndNoOtherPieceIs) {
  const part_bytes other = testing::middle_piece(read_sample("join-other.mp4"), 4096);
  for (const mp4_case& c : cases) {
    SCOPED_TRACE(std::string(c.sample) + " in " + std::to_string(c.seams.size() + 1) + " parts");
    const part_bytes whole = read_sample(c.sample);
    const auto parts = cut_at_clusters(whole, c.cluster, c.seams);
    EXPECT_EQ(prove_parts(".mp4", in_order(parts)), join_verdict::passes);
    const part_bytes joined = concatenated(parts);
    memory_source joined_source(joined);
    ASSERT_EQ(iso_media_end(joined_source).end, whole.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), joined.begin()));

    EXPECT_EQ(prove_parts(".mp4", {&parts[0], &parts[1]}), parts.size() == 2 ? join_verdict::passes : join_verdict::goes_on);
    if (parts.size() > 2) {
      EXPECT_NE(prove_parts(".mp4", {&parts[0], &parts[2], &parts[1]}), join_verdict::passes);
      EXPECT_NE(prove_parts(".mp4", {&parts[0], &parts[2]}), join_verdict::passes);
    }
    const part_bytes noise = testing::random_bytes(parts[1].size(), 3);
    for (const part_bytes* wrong : {&other, &noise}) EXPECT_NE(prove_parts(".mp4", {&parts[0], wrong}), join_verdict::passes);
  }
}

TEST(JoinMp4, ASampleOffByOneClusterIsNotFramed) {
  // A cluster lost between head and piece: the piece's samples lie 4 KiB
  // before where the movie box puts them.
  const part_bytes whole = read_sample("join-faststart.mp4");
  const auto parts = cut_at_clusters(whole, 4096, {1, 2});
  EXPECT_EQ(prove_parts(".mp4", {&parts[0], &parts[2]}), join_verdict::fails);
}

TEST(JoinMp4, TracksWithoutFramingProveNothing) {
  // Motion JPEG in QuickTime, AAC alone: the middle piece lies inside the
  // media data, with no sample framing to check and no box header; the
  // last one holds the movie box, where the walk lands.
  struct unframed {
    const char* sample;
    std::size_t cluster;
    std::vector<std::size_t> seams;
  };
  for (const unframed& c : {unframed{"media-clip.mov", 1024, {1, 12}}, unframed{"media-sound.m4a", 512, {1, 4}}}) {
    SCOPED_TRACE(c.sample);
    const auto parts = cut_at_clusters(read_sample(c.sample), c.cluster, c.seams);
    EXPECT_EQ(prove_parts(".mov", {&parts[0], &parts[1], &parts[2]}), join_verdict::cannot_prove);
    const auto two = cut_at_clusters(read_sample(c.sample), c.cluster, {c.seams[0]});
    EXPECT_EQ(prove_parts(".mov", {&two[0], &two[1]}), join_verdict::passes);
  }
}

TEST(JoinMp4, TheMatcherJoinsTheRightPiecesAndNotAContestedOne) {
  const auto parts = cut_at_clusters(read_sample("join-moov-last.mp4"), 4096, {1, 3});
  testing::part_pool held;
  byte_source* head = held.add(parts[0]);
  byte_source* other = held.add(testing::middle_piece(read_sample("join-other.mp4"), 4096));
  byte_source* second = held.add(parts[2]);
  byte_source* first = held.add(parts[1]);
  auto outcome = match_pieces({{".mp4", head}}, {other, second, first});
  EXPECT_EQ(outcome[0].result, join_result::joined);
  EXPECT_EQ(outcome[0].pieces, (std::vector<std::size_t>{2, 1}));
  // Two copies of the first piece: either goes on to the second.
  byte_source* copy = held.add(parts[1]);
  outcome = match_pieces({{".mp4", head}}, {second, first, copy});
  EXPECT_EQ(outcome[0].result, join_result::several);
  EXPECT_EQ(outcome[0].pieces, (std::vector<std::size_t>{1, 2}));
}

}  // namespace
}  // namespace rekuper::whole
