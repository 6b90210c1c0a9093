#include "join_mp4.hpp"

#include <gtest/gtest.h>

#include "join_expectations.hpp"

namespace rekuper::whole {
namespace {

using testing::cut_at_clusters;
using testing::part_bytes;
using testing::prove_parts;
using testing::read_sample;

// H.264 with AAC: the movie box last (in the last piece) and first (in the
// head); H.265 alone, MP3 sound alone.
const testing::sample_cut cases[] = {
    {"join-moov-last.mp4", 4096, {2}},
    {"join-moov-last.mp4", 4096, {1, 3}},
    {"join-moov-last.mp4", 4096, {1, 2, 4}},
    {"join-faststart.mp4", 4096, {1}},
    {"join-faststart.mp4", 4096, {1, 3}},
    {"join-faststart.mp4", 2048, {2, 5, 7}},
    // A middle piece with nothing but samples: H.265 NAL units, MP3 frames.
    {"join-hevc.mp4", 4096, {1, 2}},
    {"join-mp3-sound.mp4", 4096, {2, 5}},
};

TEST(JoinMp4, TheSamplesInThePiecesAreFramedAndNoOtherPieceIs) {
  testing::expect_cuts_join(".mp4", cases, "join-other.mp4", false);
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
  using testing::sample_cut;
  for (const sample_cut& c : {sample_cut{"media-clip.mov", 1024, {1, 12}}, sample_cut{"media-sound.m4a", 512, {1, 4}}}) {
    SCOPED_TRACE(c.sample);
    const auto parts = cut_at_clusters(read_sample(c.sample), c.cluster, c.seams);
    EXPECT_EQ(prove_parts(".mov", {&parts[0], &parts[1], &parts[2]}), join_verdict::cannot_prove);
    const auto two = cut_at_clusters(read_sample(c.sample), c.cluster, {c.seams[0]});
    EXPECT_EQ(prove_parts(".mov", {&two[0], &two[1]}), join_verdict::passes);
  }
}

TEST(JoinMp4, TheMatcherJoinsTheRightPiecesAndNotAContestedOne) {
  testing::expect_matcher_picks(".mp4", cut_at_clusters(read_sample("join-moov-last.mp4"), 4096, {1, 3}),
                                testing::middle_piece(read_sample("join-other.mp4"), 4096));
}

}  // namespace
}  // namespace rekuper::whole
