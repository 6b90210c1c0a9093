#include "join_mp4.hpp"

#include <gtest/gtest.h>

#include "join_expectations.hpp"

namespace rekuper::whole {
namespace {

using testing::cut_at_clusters;
using testing::part_bytes;
using testing::tried_join;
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
  EXPECT_EQ(tried_join(".mp4", {&parts[0], &parts[2]}), join_verdict::fails);
}

// A box: its size, its type, its payload.
part_bytes be32(std::uint64_t value, int width = 4) {
  part_bytes out;
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return out;
}

part_bytes iso_box(const char* type, const part_bytes& payload) {
  return testing::concatenated({be32(8 + payload.size()), part_bytes(type, type + 4), payload});
}

// H.264 with two-byte NAL lengths, the movie box first: 20 samples of 1,000
// bytes (one NAL unit each) in 4 chunks, their offsets in 64 bits, their
// size given once. `short_sample`: the NAL unit of that sample one byte
// shorter than the sample.
part_bytes synthetic_movie(int short_sample) {
  constexpr std::uint64_t samples = 20, size = 1000, per_chunk = 5;
  const part_bytes config = iso_box("avcC", {1, 0x42, 0xC0, 0x1E, 0xFD, 0xE0, 0});
  const part_bytes entry = iso_box("avc1", testing::concatenated({part_bytes(78, 0), config}));
  const auto table = [&](std::uint64_t mdat_payload) {
    part_bytes offsets = testing::concatenated({part_bytes(4, 0), be32(samples / per_chunk)});
    for (std::uint64_t c = 0; c < samples / per_chunk; ++c) offsets = testing::concatenated({offsets, be32(mdat_payload + c * per_chunk * size, 8)});
    return iso_box("stbl", testing::concatenated({iso_box("stsd", testing::concatenated({part_bytes(4, 0), be32(1), entry})),
                                   iso_box("stsz", testing::concatenated({part_bytes(4, 0), be32(size), be32(samples)})),
                                   iso_box("stsc", testing::concatenated({part_bytes(4, 0), be32(1), be32(1), be32(per_chunk), be32(1)})),
                                   iso_box("co64", offsets)}));
  };
  const auto movie = [&](std::uint64_t mdat_payload) {
    return iso_box("moov", iso_box("trak", iso_box("mdia", iso_box("minf", table(mdat_payload)))));
  };
  const part_bytes type = iso_box("ftyp", {'i', 's', 'o', 'm', 0, 0, 2, 0});
  const std::uint64_t mdat_payload = type.size() + movie(0).size() + 8;
  part_bytes data;
  for (std::uint64_t i = 0; i < samples; ++i) {
    const std::uint64_t nal = size - 2 - (static_cast<int>(i) == short_sample ? 1 : 0);
    part_bytes sample = testing::concatenated({be32(nal, 2), {0x65}});
    sample.resize(size, static_cast<std::uint8_t>(i));
    data = testing::concatenated({data, sample});
  }
  return testing::concatenated({type, movie(mdat_payload), iso_box("mdat", data)});
}

TEST(JoinMp4, EverySampleInAPieceIsFramedExactly) {
  const auto right = cut_at_clusters(synthetic_movie(-1), 4096, {2});
  EXPECT_EQ(tried_join(".mp4", {&right[0], &right[1]}), join_verdict::passes);
  // One sample in the piece whose NAL unit stops a byte short of its end.
  const auto short_one = cut_at_clusters(synthetic_movie(15), 4096, {2});
  EXPECT_EQ(tried_join(".mp4", {&short_one[0], &short_one[1]}), join_verdict::fails);
  // The same sample in the head: the head's own samples are not the proof's business.
  const auto in_head = cut_at_clusters(synthetic_movie(2), 4096, {4});
  EXPECT_EQ(tried_join(".mp4", {&in_head[0], &in_head[1]}), join_verdict::passes);
}

TEST(JoinMp4, TracksWithoutFramingProveNothing) {
  // Motion JPEG in QuickTime, AAC alone: the middle piece lies inside the
  // media data, with no sample framing to check and no box header; the
  // last one holds the movie box, where the walk lands.
  using testing::sample_cut;
  for (const sample_cut& c : {sample_cut{"media-clip.mov", 1024, {1, 12}}, sample_cut{"media-sound.m4a", 512, {1, 4}}}) {
    SCOPED_TRACE(c.sample);
    const auto parts = cut_at_clusters(read_sample(c.sample), c.cluster, c.seams);
    EXPECT_EQ(tried_join(".mov", {&parts[0], &parts[1], &parts[2]}), join_verdict::cannot_prove);
    const auto two = cut_at_clusters(read_sample(c.sample), c.cluster, {c.seams[0]});
    EXPECT_EQ(tried_join(".mov", {&two[0], &two[1]}), join_verdict::passes);
  }
}

TEST(JoinMp4, TheMatcherJoinsTheRightPiecesAndNotAContestedOne) {
  testing::expect_matcher_picks(".mp4", cut_at_clusters(read_sample("join-moov-last.mp4"), 4096, {1, 3}),
                                testing::middle_piece(read_sample("join-other.mp4"), 4096));
}

}  // namespace
}  // namespace rekuper::whole
