#include "join_proofs.hpp"

#include <gtest/gtest.h>

#include "join_fixtures.hpp"
#include "zip_end.hpp"

namespace rekuper::whole {
namespace {

using testing::cut_at_clusters;
using testing::part_bytes;
using testing::read_sample;
constexpr auto tried = testing::tried_join;

struct proof_case {
  const char* sample;
  const char* extension;
  std::size_t cluster;
  std::size_t seam;        // the cluster where the first piece begins
  std::size_t later_seam;  // a cluster after it, where a second piece begins
  const char* other;       // a sample of the same family, whose piece is a decoy
};

constexpr proof_case cases[] = {
    {"image-rose.png", ".png", 4096, 5, 9, "image-animated.png"},
    {"image-animated.png", ".png", 512, 1, 2, "image-rose.png"},
    {"archive-python.zip", ".zip", 1024, 2, 7, "archive-stored.zip"},
    {"archive-stored.zip", ".zip", 1024, 3, 6, "archive-python.zip"},
    {"archive-pandoc.docx", ".docx", 2048, 2, 4, "archive-python.zip"},
    {"archive-infozip-stream.zip", ".zip", 2048, 2, 4, "archive-stored.zip"},
    {"archive-python-zip64.zip", ".zip", 512, 1, 2, "archive-stored.zip"},
    {"archive-gzip-name.gz", ".gz", 1024, 2, 4, "archive-gzip-members.gz"},
    {"archive-gzip-members.gz", ".gz", 2048, 1, 3, "archive-gzip-name.gz"},
    {"media-tone.ogg", ".ogg", 512, 3, 6, "media-tone.opus"},
    {"media-tone.opus", ".opus", 512, 2, 5, "media-tone.ogg"},
    {"media-clip.ogv", ".ogv", 1024, 2, 5, "media-tone.ogg"},
    {"media-speech.spx", ".spx", 512, 2, 4, "media-tone.opus"},
    {"media-tone.flac", ".flac", 2048, 5, 9, "media-piped.flac"},
    {"media-piped.flac", ".flac", 2048, 5, 9, "media-tone.flac"},
};

TEST(JoinProofs, ThePiecesOfTheFilePassAndNothingElseDoes) {
  for (const proof_case& c : cases) {
    SCOPED_TRACE(c.sample);
    const part_bytes whole = read_sample(c.sample);
    const auto two = cut_at_clusters(whole, c.cluster, {c.seam});
    const auto three = cut_at_clusters(whole, c.cluster, {c.seam, c.later_seam});
    const part_bytes other = testing::middle_piece(read_sample(c.other), c.cluster);
    const part_bytes noise = testing::random_bytes(two[1].size(), 7);
    const part_bytes zeros(c.cluster, 0);
    part_bytes flipped = two[1];
    flipped[100] ^= 0x20;  // in the chunk, member or stream that runs across the seam

    EXPECT_EQ(tried(c.extension, {&two[0], &two[1]}), join_verdict::passes);
    EXPECT_EQ(tried(c.extension, {&three[0], &three[1], &three[2]}), join_verdict::passes);
    EXPECT_EQ(tried(c.extension, {&three[0], &three[1]}), join_verdict::goes_on);
    EXPECT_EQ(tried(c.extension, {&three[0], &three[2], &three[1]}), join_verdict::fails);
    // A wrong piece may leave the file going on (a chunk or member not yet
    // closed), but never passes.
    EXPECT_NE(tried(c.extension, {&three[0], &three[2]}), join_verdict::passes);
    EXPECT_NE(tried(c.extension, {&two[0], &other}), join_verdict::passes);
    EXPECT_NE(tried(c.extension, {&two[0], &noise}), join_verdict::passes);
    EXPECT_EQ(tried(c.extension, {&two[0], &flipped}), join_verdict::fails);
    // The file closes before its last piece: that piece is not its own.
    EXPECT_EQ(tried(c.extension, {&two[0], &two[1], &zeros}), join_verdict::fails);
  }
}

TEST(JoinProofs, AZipMemberAcrossTheSeamIsCheckedByItsCrc) {
  // The first member is deflated with its sizes in the local header: the
  // walk of the file inflates it too, and so does the join's proof.
  const part_bytes whole = read_sample("archive-python.zip");
  auto parts = cut_at_clusters(whole, 1024, {2});
  parts[1][100] ^= 0x01;  // inside the first member's data, which runs from 38 to 5516
  part_bytes joined_bytes = parts[0];
  joined_bytes.insert(joined_bytes.end(), parts[1].begin(), parts[1].end());
  memory_source joined_alone(joined_bytes);
  ASSERT_EQ(zip_end(joined_alone).state, end_state::damaged);
  EXPECT_EQ(tried(".zip", {&parts[0], &parts[1]}), join_verdict::fails);
}

TEST(JoinProofs, APngPieceThatBreaksTheImageDataIsTurnedAwayBeforeItsChunkCloses) {
  // The first image data chunk runs from 138 to 32906, Huffman-coded around
  // the cut at 8192; neither piece reaches its CRC.
  const auto parts = cut_at_clusters(read_sample("image-rose.png"), 4096, {2, 3});
  const part_bytes noise = testing::random_bytes(4096, 5);
  EXPECT_EQ(tried(".png", {&parts[0], &parts[1]}), join_verdict::goes_on);
  EXPECT_EQ(tried(".png", {&parts[0], &noise}), join_verdict::fails);
}

TEST(JoinProofs, ALastPieceWithTooLittleOfTheFileProvesNothing) {
  // The file's last bytes alone in a piece, filled with zeros to its
  // sector: the end of IEND's CRC, the high bytes of gzip's size, the last
  // fields of the ZIP end record are the same in many files, and a ZIP
  // comment is checked by nothing, so any piece that begins with them would
  // pass. With more of the file in it (a whole trailer, an end record with
  // its signature) the piece passes.
  struct tail_case {
    const char* sample;
    const char* extension;
    std::size_t too_little;  // bytes of the file in the last piece
    std::size_t enough;
  };
  const tail_case tails[] = {
      {"image-rose.png", ".png", 1, 12},           {"image-rose.png", ".png", 3, 12},
      {"archive-gzip-name.gz", ".gz", 2, 8},       {"archive-pandoc.docx", ".docx", 4, 22},
      {"archive-pandoc.docx", ".docx", 18, 22},
      // Its end record is followed by a comment of 22 bytes.
      {"archive-python.zip", ".zip", 4, 44},       {"archive-python.zip", ".zip", 22, 44},
  };
  for (const tail_case& c : tails) {
    SCOPED_TRACE(std::string(c.sample) + ", " + std::to_string(c.too_little) + " bytes");
    const part_bytes whole = read_sample(c.sample);
    const auto split = [&](std::size_t tail) {
      std::vector<part_bytes> parts{part_bytes(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(tail)),
                                    part_bytes(whole.end() - static_cast<std::ptrdiff_t>(tail), whole.end())};
      parts[1].resize(512, 0);
      return parts;
    };
    const auto little = split(c.too_little), enough = split(c.enough);
    EXPECT_EQ(tried(c.extension, {&little[0], &little[1]}), join_verdict::cannot_prove);
    EXPECT_EQ(tried(c.extension, {&enough[0], &enough[1]}), join_verdict::passes);
  }
}

TEST(JoinProofs, OnlyFormatsWithAProofHaveOne) {
  for (const char* extension :
       {".png", ".zip", ".docx", ".epub", ".jar", ".gz", ".ogg", ".opus", ".flac", ".pdf", ".jpg", ".mp4", ".mov", ".mp3"})
    EXPECT_NE(join_proof_for(extension), nullptr) << extension;
  for (const char* extension : {".txt", ".bmp", ".unknown"})
    EXPECT_EQ(join_proof_for(extension), nullptr) << extension;
}

}  // namespace
}  // namespace rekuper::whole
