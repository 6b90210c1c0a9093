#include "join_jpeg.hpp"

#include <gtest/gtest.h>

#include "join_expectations.hpp"

namespace rekuper::whole {
namespace {

using testing::cut_at_clusters;
using testing::part_bytes;
using testing::tried_join;
using testing::read_sample;

struct jpeg_case {
  const char* sample;
  std::vector<std::size_t> seams;  // the 4 KiB clusters where pieces begin
  const char* other;               // a picture of the same size and tables: its pieces are decoys
  bool sequential;                 // every bit coded, none a bare refinement bit
};

// 1024 x 768 without subsampling: 12,288 MCUs in about 35 KiB, with a
// restart marker after each row of 128 MCUs, without any, and progressive
// (its scans of AC coefficients run across the seams).
const jpeg_case cases[] = {
    {"join-restart.jpg", {4}, "join-other-restart.jpg", true},
    {"join-restart.jpg", {3, 6}, "join-other-restart.jpg", true},
    {"join-plain.jpg", {4}, "join-other.jpg", true},
    {"join-plain.jpg", {3, 6}, "join-other.jpg", true},
    {"join-progressive.jpg", {4}, "join-other-progressive.jpg", false},
    {"join-progressive.jpg", {3, 6}, "join-other-progressive.jpg", false},
};

TEST(JoinJpeg, TheScanDecodesAcrossTheSeamsToItsLastMcuAndNoOtherPieceDoes) {
  for (const jpeg_case& c : cases) {
    SCOPED_TRACE(std::string(c.sample) + " in " + std::to_string(c.seams.size() + 1) + " parts");
    const part_bytes whole = read_sample(c.sample);
    const auto parts = cut_at_clusters(whole, 4096, c.seams);
    testing::expect_joined_whole(".jpg", whole, parts);
    testing::expect_wrong_pieces_refused(".jpg", parts, testing::middle_piece(read_sample(c.other), 4096), true);
    // Clusters lost between the pieces: the MCUs no longer add up.
    if (parts.size() > 2) {
      EXPECT_EQ(tried_join(".jpg", {&parts[0], &parts[2]}), join_verdict::fails);
    }
    // Bits changed in the piece's data: the codes after them no longer fill
    // the MCUs right (a refinement scan's correction bits may take any value).
    if (!c.sequential) continue;
    part_bytes changed = parts.back();
    for (std::size_t at = 1000; at < changed.size() / 2; at += 1000) changed[at] ^= 0x5A;
    std::vector<const part_bytes*> with_changed = testing::in_order(parts);
    with_changed.back() = &changed;
    EXPECT_EQ(tried_join(".jpg", with_changed), join_verdict::fails);
  }
}

TEST(JoinJpeg, TooFewMcusAfterASeamProveNothing) {
  // A piece of one cluster holds about 1,400 MCUs of the picture; a small
  // progressive picture has a few hundred blocks in the scan across the
  // seam, the scans after it are the piece's own.
  const auto parts = cut_at_clusters(read_sample("join-restart.jpg"), 4096, {4, 5});
  EXPECT_EQ(tried_join(".jpg", {&parts[0], &parts[1], &parts[2]}), join_verdict::cannot_prove);
  const auto progressive = cut_at_clusters(read_sample("image-progressive.jpg"), 1024, {2});
  EXPECT_EQ(tried_join(".jpg", {&progressive[0], &progressive[1]}), join_verdict::cannot_prove);
}

TEST(JoinJpeg, ASeamOutsideTheScanTiesNothing) {
  // A comment of 8,000 bytes after SOI, as a camera's Exif segment with its
  // thumbnail: the seam at 4 KiB lies in it, and the piece holds the whole
  // scan, which decodes as it would after any head.
  part_bytes file = read_sample("join-plain.jpg");
  part_bytes comment{0xFF, 0xFE, 8002 >> 8, 8002 & 0xFF};
  comment.resize(comment.size() + 8000, 'x');
  file.insert(file.begin() + 2, comment.begin(), comment.end());
  const auto parts = cut_at_clusters(file, 4096, {1});
  EXPECT_EQ(tried_join(".jpg", {&parts[0], &parts[1]}), join_verdict::cannot_prove);
  // Cut inside the scan instead, the same file joins.
  const auto later = cut_at_clusters(file, 4096, {5});
  EXPECT_EQ(tried_join(".jpg", {&later[0], &later[1]}), join_verdict::passes);
}

TEST(JoinJpeg, TheMatcherJoinsTheRightPiecesAndNotAContestedOne) {
  testing::expect_matcher_picks(".jpg", cut_at_clusters(read_sample("join-restart.jpg"), 4096, {3, 6}),
                                testing::middle_piece(read_sample("join-other-restart.jpg"), 4096));
}

}  // namespace
}  // namespace rekuper::whole
