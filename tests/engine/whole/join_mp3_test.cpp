#include "join_mp3.hpp"

#include <gtest/gtest.h>

#include "join_expectations.hpp"
#include "mp3_end.hpp"
#include "mpeg_audio_frame.hpp"

namespace rekuper::whole {
namespace {

using testing::cut_at_clusters;
using testing::part_bytes;
using testing::tried_join;
using testing::read_sample;

// Variable bitrate with a Xing frame.
const testing::sample_cut cases[] = {
    {"join-vbr.mp3", 4096, {2}},
    {"join-vbr.mp3", 4096, {1, 4}},
    {"join-vbr.mp3", 4096, {1, 3, 5}},
    {"media-vbr.mp3", 1024, {2, 4}},
    {"join-tagged-vbr.mp3", 4096, {1, 4}},  // the counts are of the frames alone, not the tags
};

TEST(JoinMp3, TheFramesOfTheFileChainToItsCountsAndNothingElseDoes) {
  testing::expect_cuts_join(".mp3", cases, "join-other.mp3", true);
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
  EXPECT_EQ(tried_join(".mp3", {&parts[0], &parts[1]}), join_verdict::fails);
}

TEST(JoinMp3, WithoutCountsNothingIsProven) {
  const auto parts = cut_at_clusters(read_sample("join-no-xing.mp3"), 4096, {3});
  EXPECT_EQ(tried_join(".mp3", {&parts[0], &parts[1]}), join_verdict::cannot_prove);
  // The right piece alone is no join either.
  testing::part_pool held;
  const auto outcome = match_pieces({{".mp3", held.add(parts[0])}}, {held.add(parts[1])});
  EXPECT_EQ(outcome[0].result, join_result::no_sure_join);
}

TEST(JoinMp3, TheMatcherJoinsTheRightPiecesAndNotAContestedOne) {
  testing::expect_matcher_picks(".mp3", cut_at_clusters(read_sample("join-vbr.mp3"), 4096, {2, 4}),
                                testing::middle_piece(read_sample("join-other.mp3"), 4096));
}

}  // namespace
}  // namespace rekuper::whole
