#include "join_matcher.hpp"

#include <gtest/gtest.h>

#include "join_fixtures.hpp"
#include "join_proofs.hpp"
#include "join_source.hpp"

namespace rekuper::whole {
namespace {

using testing::cut_at_clusters;
using testing::part_pool;
using testing::read_sample;

struct cut_case {
  const char* sample;
  const char* extension;
  std::size_t cluster;
  std::vector<std::size_t> seams;  // the clusters where pieces begin
  const char* other;               // a sample of the same family: its pieces are decoys
};

const cut_case cut_cases[] = {
    {"image-rose.png", ".png", 4096, {6}, "image-animated.png"},
    {"image-rose.png", ".png", 2048, {4, 17}, "image-animated.png"},
    {"image-rose.png", ".png", 2048, {4, 15, 20}, "image-animated.png"},
    {"archive-python.zip", ".zip", 1024, {3}, "archive-stored.zip"},
    {"archive-python.zip", ".zip", 1024, {2, 6}, "archive-stored.zip"},
    {"archive-pandoc.docx", ".docx", 1024, {2, 5, 9}, "archive-python.zip"},
    {"archive-infozip-stream.zip", ".zip", 2048, {2, 4}, "archive-stored.zip"},
    {"archive-stored.zip", ".zip", 1024, {4}, "archive-python.zip"},
    {"archive-gzip-name.gz", ".gz", 1024, {3}, "archive-gzip-members.gz"},
    {"archive-gzip-members.gz", ".gz", 1024, {2, 5}, "archive-gzip-name.gz"},
    {"archive-gzip-members.gz", ".gz", 1024, {1, 4, 7}, "archive-gzip-name.gz"},
    {"media-tone.ogg", ".ogg", 512, {4}, "media-tone.opus"},
    {"media-clip.ogv", ".ogv", 512, {3, 9, 13}, "media-tone.ogg"},
    {"media-tone.flac", ".flac", 2048, {5, 10}, "media-piped.flac"},
    {"media-piped.flac", ".flac", 1024, {9, 13, 20}, "media-tone.flac"},
};

// The pool of candidates: the file's pieces in reverse order, then decoys
// (another file's pieces, random bytes, a copy of a piece with one byte changed).
struct pool_of_pieces {
  part_pool held;
  std::vector<byte_source*> pieces;
  std::vector<std::size_t> right;  // where the file's own pieces stand in `pieces`, in their order
  byte_source* head = nullptr;
};

void fill(pool_of_pieces& pool, const cut_case& c) {
  const auto parts = cut_at_clusters(read_sample(c.sample), c.cluster, c.seams);
  pool.head = pool.held.add(parts[0]);
  const std::size_t count = parts.size() - 1;
  pool.right.assign(count, 0);
  for (std::size_t i = count; i >= 1; --i) {
    pool.right[i - 1] = pool.pieces.size();
    pool.pieces.push_back(pool.held.add(parts[i]));
  }
  pool.pieces.push_back(pool.held.add(testing::middle_piece(read_sample(c.other), c.cluster)));
  pool.pieces.push_back(pool.held.add(testing::random_bytes(parts[1].size(), 11)));
  auto changed = parts[1];
  changed[changed.size() / 2] ^= 0x04;
  pool.pieces.push_back(pool.held.add(std::move(changed)));
}

TEST(JoinMatcher, FindsThePiecesOfACutFileInTheirOrderAmongDecoys) {
  for (const cut_case& c : cut_cases) {
    SCOPED_TRACE(std::string(c.sample) + " in " + std::to_string(c.seams.size() + 1) + " parts");
    pool_of_pieces pool;
    fill(pool, c);
    const auto outcomes = match_pieces({{c.extension, pool.head}}, pool.pieces);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, join_result::joined);
    EXPECT_EQ(outcomes[0].pieces, pool.right);
  }
}

TEST(JoinMatcher, DecoysAloneAreNeverJoined) {
  for (const cut_case& c : cut_cases) {
    SCOPED_TRACE(c.sample);
    pool_of_pieces pool;
    fill(pool, c);
    std::vector<byte_source*> decoys;
    for (std::size_t i = 0; i < pool.pieces.size(); ++i)
      if (std::find(pool.right.begin(), pool.right.end(), i) == pool.right.end()) decoys.push_back(pool.pieces[i]);
    const auto outcomes = match_pieces({{c.extension, pool.head}}, decoys);
    EXPECT_EQ(outcomes[0].result, join_result::no_sure_join);
    EXPECT_TRUE(outcomes[0].pieces.empty());
  }
}

TEST(JoinMatcher, TwoPassingCandidatesMeanNoJoin) {
  part_pool held;
  const auto parts = cut_at_clusters(read_sample("image-rose.png"), 4096, {6});
  byte_source* head = held.add(parts[0]);
  byte_source* twin = held.add(parts[0]);
  byte_source* piece = held.add(parts[1]);
  byte_source* copy = held.add(parts[1]);
  byte_source* noise = held.add(testing::random_bytes(4096, 3));

  // Two pieces pass for one head.
  auto outcomes = match_pieces({{".png", head}}, {noise, piece, copy});
  EXPECT_EQ(outcomes[0].result, join_result::several);
  EXPECT_EQ(outcomes[0].pieces, (std::vector<std::size_t>{1, 2}));

  // One piece passes for two heads.
  outcomes = match_pieces({{".png", head}, {".png", twin}}, {noise, piece});
  for (const join_outcome& outcome : outcomes) {
    EXPECT_EQ(outcome.result, join_result::several);
    EXPECT_EQ(outcome.pieces, (std::vector<std::size_t>{1}));
  }
}

// A head whose walk closes over whatever bytes fill the rest of its media
// data (a sound whose coding no check frames) proves nothing with any piece
// long enough, and takes no piece from a head that proves its own.
TEST(JoinMatcher, AnUnprovableHeadTakesNoPieceFromAProvenJoin) {
  part_pool held;
  const auto png = cut_at_clusters(read_sample("image-rose.png"), 4096, {6});
  const auto sound = cut_at_clusters(read_sample("join-sound-faststart.m4a"), 4096, {1});
  byte_source* png_head = held.add(png[0]);
  byte_source* sound_head = held.add(sound[0]);
  byte_source* png_piece = held.add(png[1]);
  {
    joined_source any_bytes({sound_head, png_piece});
    ASSERT_EQ(prove(*join_proof_for(".m4a"), any_bytes), join_verdict::cannot_prove);
  }
  const auto outcomes = match_pieces({{".png", png_head}, {".m4a", sound_head}}, {png_piece});
  EXPECT_EQ(outcomes[0].result, join_result::joined);
  EXPECT_EQ(outcomes[0].pieces, (std::vector<std::size_t>{0}));
  EXPECT_EQ(outcomes[1].result, join_result::no_sure_join);
}

TEST(JoinMatcher, ACopyOfTheLastPieceMakesTheJoinContested) {
  for (const cut_case& c : cut_cases) {
    SCOPED_TRACE(std::string(c.sample) + " in " + std::to_string(c.seams.size() + 1) + " parts");
    pool_of_pieces pool;
    fill(pool, c);
    const std::size_t last = pool.right.back();
    const auto copy = cut_at_clusters(read_sample(c.sample), c.cluster, c.seams).back();
    pool.pieces.push_back(pool.held.add(copy));
    const auto outcome = match_pieces({{c.extension, pool.head}}, pool.pieces)[0];
    EXPECT_EQ(outcome.result, join_result::several);
    EXPECT_EQ(outcome.pieces, (std::vector<std::size_t>{last, pool.pieces.size() - 1}));
  }
}

TEST(JoinMatcher, KeepsToItsLimits) {
  // Five parts: one more than a file may have.
  const cut_case five{"image-rose.png", ".png", 2048, {4, 15, 20, 25}, "image-animated.png"};
  pool_of_pieces pool;
  fill(pool, five);
  EXPECT_EQ(match_pieces({{five.extension, pool.head}}, pool.pieces)[0].result, join_result::no_sure_join);
  join_limits more;
  more.parts_per_file = 5;
  const auto joined = match_pieces({{five.extension, pool.head}}, pool.pieces, more)[0];
  EXPECT_EQ(joined.result, join_result::joined);
  EXPECT_EQ(joined.pieces, pool.right);

  // More pieces than allowed go on from one step: copies of the next piece.
  const auto parts = cut_at_clusters(read_sample("image-rose.png"), 4096, {3, 8});
  part_pool held;
  std::vector<byte_source*> pieces;
  for (int i = 0; i < 4; ++i) pieces.push_back(held.add(parts[1]));
  pieces.push_back(held.add(parts[2]));
  EXPECT_EQ(match_pieces({{".png", held.add(parts[0])}}, pieces)[0].result, join_result::no_sure_join);

  // A type without a proof is never joined.
  EXPECT_EQ(match_pieces({{".bmp", pool.head}}, pool.pieces)[0].result, join_result::no_sure_join);
}

}  // namespace
}  // namespace rekuper::whole
