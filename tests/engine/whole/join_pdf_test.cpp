#include "join_pdf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "join_fixtures.hpp"
#include "join_matcher.hpp"

namespace rekuper::whole {
namespace {

using testing::cut_at_clusters;
using testing::part_bytes;
using testing::part_pool;
using testing::read_sample;

join_verdict tried(const std::vector<const part_bytes*>& parts) { return testing::tried_join(".pdf", parts); }

struct pdf_cut {
  const char* sample;
  std::size_t cluster;
  std::vector<std::size_t> seams;  // the clusters where pieces begin
  const char* other;               // another PDF: its middle is a decoy
};

// Ghostscript's file: objects through the pages, its table from 9640. The
// linearized one: a first-page table from 216 whose trailer names the main
// table at 10119. The one with object streams: a cross-reference stream
// (rows predicted as PNG's Up filter does) names nine objects.
const pdf_cut cuts[] = {
    {"archive-ghostscript.pdf", 1024, {5}, "archive-qpdf-linearized.pdf"},
    {"archive-ghostscript.pdf", 512, {6, 15}, "archive-qpdf-linearized.pdf"},
    {"archive-ghostscript.pdf", 512, {2, 10, 19}, "archive-qpdf-linearized.pdf"},
    {"archive-qpdf-linearized.pdf", 2048, {3}, "archive-ghostscript.pdf"},
    {"archive-qpdf-linearized.pdf", 1024, {1, 7, 9}, "archive-ghostscript.pdf"},
    {"archive-qpdf-xref-stream.pdf", 1024, {4}, "archive-ghostscript.pdf"},
    {"archive-qpdf-xref-stream.pdf", 512, {3, 11, 16}, "archive-qpdf-linearized.pdf"},
};

TEST(JoinPdf, TheOffsetsOfTheRightPiecesLandAndNoOthers) {
  for (const pdf_cut& c : cuts) {
    SCOPED_TRACE(std::string(c.sample) + " in " + std::to_string(c.seams.size() + 1) + " parts");
    const part_bytes whole = read_sample(c.sample);
    const auto parts = cut_at_clusters(whole, c.cluster, c.seams);
    std::vector<const part_bytes*> right;
    for (const part_bytes& part : parts) right.push_back(&part);
    EXPECT_EQ(tried(right), join_verdict::passes);

    // In the wrong order, shifted by a sector, another file's piece.
    auto swapped = right;
    std::swap(swapped[1], swapped.back());
    if (parts.size() > 2) EXPECT_EQ(tried(swapped), join_verdict::fails);
    auto shifted = right;
    const part_bytes later(parts[1].begin() + 512, parts[1].end());
    shifted[1] = &later;
    EXPECT_EQ(tried(shifted), join_verdict::fails);
    const part_bytes other = testing::middle_piece(read_sample(c.other), c.cluster);
    EXPECT_NE(tried({right[0], &other}), join_verdict::passes);
  }
}

TEST(JoinPdf, APieceThatNoOffsetPointsIntoIsProvenOnlyByAStreamsChecksum) {
  const part_bytes gs = read_sample("archive-ghostscript.pdf");
  // A piece wholly inside the deflated page stream from 1370 to 2420: its
  // Adler-32 at the stream's end in the next piece proves it.
  const auto inside = cut_at_clusters(gs, 512, {3, 4});
  EXPECT_EQ(tried({&inside[0], &inside[1], &inside[2]}), join_verdict::passes);
  part_bytes changed = inside[1];
  changed[200] ^= 0x01;
  EXPECT_EQ(tried({&inside[0], &changed, &inside[2]}), join_verdict::fails);
  // A piece of the trailer alone: every object and entry lies in the head.
  const auto trailer = cut_at_clusters(gs, 10256, {1});
  EXPECT_EQ(tried({&trailer[0], &trailer[1]}), join_verdict::cannot_prove);
}

TEST(JoinPdf, AStreamAcrossTheSeamMustGoOnDecodingToItsEnd) {
  // The seam at 1536 lies in the deflated page stream from 1370 to 2420;
  // no offset lands in the piece before the file's end.
  const part_bytes gs = read_sample("archive-ghostscript.pdf");
  const auto parts = cut_at_clusters(gs, 512, {3, 6});
  EXPECT_EQ(tried({&parts[0], &parts[1]}), join_verdict::goes_on);
  const part_bytes noise = testing::random_bytes(512, 8);
  part_bytes flipped = parts[1];
  flipped[100] ^= 0x10;
  for (const part_bytes* wrong : {&noise, static_cast<const part_bytes*>(&flipped)}) {
    EXPECT_EQ(tried({&parts[0], wrong}), join_verdict::fails);
    EXPECT_EQ(tried({&parts[0], wrong, &parts[2]}), join_verdict::fails);
  }
}

TEST(JoinPdf, PiecesTheOffsetsCannotTellApartAreContested) {
  // The file's own pieces in reverse order among decoys are found in order;
  // a copy of a piece with another page size lands as well as the piece
  // does, so neither is joined.
  const part_bytes gs = read_sample("archive-ghostscript.pdf");
  const auto parts = cut_at_clusters(gs, 1024, {3, 7});
  part_pool held;
  byte_source* head = held.add(parts[0]);
  std::vector<byte_source*> pieces{held.add(parts[2]), held.add(parts[1]),
                                   held.add(testing::middle_piece(read_sample("archive-qpdf-linearized.pdf"), 1024)),
                                   held.add(testing::random_bytes(1024, 3))};
  auto outcome = match_pieces({{".pdf", head}}, pieces)[0];
  EXPECT_EQ(outcome.result, join_result::joined);
  EXPECT_EQ(outcome.pieces, (std::vector<std::size_t>{1, 0}));

  part_bytes changed = parts[1];
  constexpr std::string_view page_size = "/MediaBox [0 0 595 842]";
  const auto found = std::search(changed.begin(), changed.end(), page_size.begin(), page_size.end());
  ASSERT_NE(found, changed.end());
  found[15] = '6';  // 695
  pieces.push_back(held.add(std::move(changed)));
  outcome = match_pieces({{".pdf", head}}, pieces)[0];
  EXPECT_EQ(outcome.result, join_result::several);
  EXPECT_EQ(outcome.pieces, (std::vector<std::size_t>{1, 4}));
}

}  // namespace
}  // namespace rekuper::whole
