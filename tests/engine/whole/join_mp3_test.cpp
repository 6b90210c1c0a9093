#include "join_mp3.hpp"

#include <gtest/gtest.h>

#include "join_fixtures.hpp"
#include "join_matcher.hpp"
#include "mp3_end.hpp"
#include "mpeg_audio_frame.hpp"

namespace rekuper::whole {
namespace {

using testing::concatenated;
using testing::cut_at_clusters;
using testing::part_bytes;
using testing::prove_parts;
using testing::read_sample;

struct mp3_case {
  const char* sample;
  std::size_t cluster;
  std::vector<std::size_t> seams;  // the clusters where pieces begin
};

// Variable bitrate with a Xing frame.
const mp3_case cases[] = {
    {"join-vbr.mp3", 4096, {2}},
    {"join-vbr.mp3", 4096, {1, 4}},
    {"join-vbr.mp3", 4096, {1, 3, 5}},
    {"media-vbr.mp3", 1024, {2, 4}},
};

std::vector<const part_bytes*> in_order(const std::vector<part_bytes>& parts) {
  std::vector<const part_bytes*> order;
  for (const part_bytes& part : parts) order.push_back(&part);
  return order;
}

TEST(JoinMp3, TheFramesOfTheFileChainToItsCountsAndNothingElseDoes) {
  const part_bytes other = testing::middle_piece(read_sample("join-other.mp3"), 4096);
  for (const mp3_case& c : cases) {
    SCOPED_TRACE(std::string(c.sample) + " in " + std::to_string(c.seams.size() + 1) + " parts");
    const part_bytes whole = read_sample(c.sample);
    const auto parts = cut_at_clusters(whole, c.cluster, c.seams);
    EXPECT_EQ(prove_parts(".mp3", in_order(parts)), join_verdict::passes);
    // The joined bytes are the file, then its last cluster's slack.
    const part_bytes joined = concatenated(parts);
    memory_source joined_source(joined);
    const file_end end = mp3_end(joined_source);
    ASSERT_EQ(end.end, whole.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), joined.begin()));

    // The pieces but the last one: the frames run on.
    EXPECT_EQ(prove_parts(".mp3", {&parts[0], &parts[1]}), parts.size() == 2 ? join_verdict::passes : join_verdict::goes_on);
    if (parts.size() > 2) {
      EXPECT_EQ(prove_parts(".mp3", {&parts[0], &parts[2], &parts[1]}), join_verdict::fails);
      EXPECT_NE(prove_parts(".mp3", {&parts[0], &parts[2]}), join_verdict::passes);
    }
    const part_bytes noise = testing::random_bytes(parts[1].size(), 3);
    for (const part_bytes* wrong : {&other, &noise}) EXPECT_EQ(prove_parts(".mp3", {&parts[0], wrong}), join_verdict::fails);
  }
}

TEST(JoinMp3, AChainThatLostAFrameDoesNotMatchTheCounts) {
  // Frame 100 of the file taken out on its boundaries: every header still
  // chains, but one frame and its bytes are missing.
  part_bytes whole = read_sample("join-vbr.mp3");
  std::size_t at = 0;
  for (int frame = 0; frame < 100; ++frame) at += mpeg_audio_frame_at(std::span(whole).subspan(at, 4))->length;
  const std::size_t length = mpeg_audio_frame_at(std::span(whole).subspan(at, 4))->length;
  whole.erase(whole.begin() + static_cast<std::ptrdiff_t>(at), whole.begin() + static_cast<std::ptrdiff_t>(at + length));
  const auto parts = cut_at_clusters(whole, 4096, {2});
  EXPECT_EQ(prove_parts(".mp3", {&parts[0], &parts[1]}), join_verdict::fails);
}

TEST(JoinMp3, WithoutCountsNothingIsProven) {
  const auto parts = cut_at_clusters(read_sample("join-no-xing.mp3"), 4096, {3});
  EXPECT_EQ(prove_parts(".mp3", {&parts[0], &parts[1]}), join_verdict::cannot_prove);
  // The right piece alone is no join either.
  testing::part_pool held;
  const auto outcome = match_pieces({{".mp3", held.add(parts[0])}}, {held.add(parts[1])});
  EXPECT_EQ(outcome[0].result, join_result::no_sure_join);
}

TEST(JoinMp3, TheMatcherJoinsTheRightPiecesAndNotAContestedOne) {
  const auto parts = cut_at_clusters(read_sample("join-vbr.mp3"), 4096, {2, 4});
  testing::part_pool held;
  byte_source* head = held.add(parts[0]);
  byte_source* other = held.add(testing::middle_piece(read_sample("join-other.mp3"), 4096));
  byte_source* second = held.add(parts[2]);
  byte_source* first = held.add(parts[1]);
  auto outcome = match_pieces({{".mp3", head}}, {other, second, first});
  EXPECT_EQ(outcome[0].result, join_result::joined);
  EXPECT_EQ(outcome[0].pieces, (std::vector<std::size_t>{2, 1}));
  // Two copies of the last piece: either closes the file.
  byte_source* copy = held.add(parts[2]);
  outcome = match_pieces({{".mp3", head}}, {other, second, first, copy});
  EXPECT_EQ(outcome[0].result, join_result::several);
  EXPECT_EQ(outcome[0].pieces, (std::vector<std::size_t>{1, 3}));
}

}  // namespace
}  // namespace rekuper::whole
