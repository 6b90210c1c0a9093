// MP3: ID3v2 tags by their size (a footer too), the frame chain, the
// counts of a Xing frame, APEv2 and ID3v1 tags after the last frame.
#include <gtest/gtest.h>

#include "media_fixtures.hpp"
#include "mpeg_audio_frame.hpp"
#include "sample_cases.hpp"

namespace {

using namespace rekuper::whole;
using namespace rekuper::whole::testing;

bytes syncsafe(std::uint32_t n) {
  return {static_cast<std::uint8_t>(n >> 21 & 0x7F), static_cast<std::uint8_t>(n >> 14 & 0x7F),
          static_cast<std::uint8_t>(n >> 7 & 0x7F), static_cast<std::uint8_t>(n & 0x7F)};
}

// An ID3v2 tag of `body` bytes, with a footer where asked (version 4).
bytes id3v2_tag(std::uint8_t version, std::uint32_t body, bool footer) {
  const std::uint8_t flags = footer ? 0x10 : 0;
  bytes tag;
  append(tag, "ID3");
  append_bytes(tag, {version, 0, flags});
  append(tag, syncsafe(body));
  tag.resize(tag.size() + body, 0x20);
  if (footer) {
    append(tag, "3DI");
    append_bytes(tag, {version, 0, flags});
    append(tag, syncsafe(body));
  }
  return tag;
}

bytes ape_tag() {
  bytes item;
  append_u32le(item, 7);  // value length
  append_u32le(item, 0);  // item flags
  append(item, "Title");
  item.push_back(0);
  append(item, "Rekuper");
  bytes tag;
  for (const std::uint32_t flags : {0xA0000000u, 0x80000000u}) {  // header (with a header, is header), footer
    if (flags == 0x80000000u) append(tag, item);
    append(tag, "APETAGEX");
    append_u32le(tag, 2000);
    append_u32le(tag, static_cast<std::uint32_t>(item.size() + 32));
    append_u32le(tag, 1);
    append_u32le(tag, flags);
    tag.resize(tag.size() + 8, 0);
  }
  return tag;
}

bytes id3v1_tag() {
  bytes tag;
  append(tag, "TAG");
  append(tag, "Rekuper");
  tag.resize(128, 0);
  return tag;
}

// An ID3v2.4 tag with a footer: ten bytes more than its size says.
TEST(Mp3End, Id3v2WithFooter) {
  bytes file = id3v2_tag(4, 300, true);
  append(file, read_sample("media-mpeg2.mp3"));
  const std::uint64_t end = file.size();
  file.resize(end + 3000, 0);
  EXPECT_TRUE(ends_at(".mp3", file, end));
}

// After the last frame: an APEv2 tag with its header, then ID3v1. The Xing
// frame's byte count proves the chain.
TEST(Mp3End, TagsAfterTheFrames) {
  bytes file = read_sample("media-vbr.mp3");
  const std::size_t frames_end = file.size();
  append(file, ape_tag());
  const std::size_t ape_end = file.size();
  append(file, id3v1_tag());
  const std::uint64_t end = file.size();
  file.resize(end + 500, 0);
  EXPECT_TRUE(ends_at(".mp3", file, end, end_proof::length));

  for (const std::size_t cut : {frames_end + 40, ape_end + 60}) {
    const bytes head(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(verdict(".mp3", head).state, end_state::truncated) << cut;
  }
}

// The Xing frame counts more frames than the chain holds: where other
// bytes follow, the chain broke; where nothing follows, it was cut off.
TEST(Mp3End, FrameCountBeyondTheChain) {
  bytes file = read_sample("media-vbr.mp3");
  const std::size_t chain_end = file.size();
  // MPEG-2 mono layer III: the Xing tag after 4 header and 9 side bytes,
  // then its flags, then the frame count.
  constexpr std::size_t count_at = 4 + 9 + 8;
  ASSERT_EQ(std::string(file.begin() + 13, file.begin() + 17), "Xing");
  file[count_at + 3] = static_cast<std::uint8_t>(file[count_at + 3] + 10);
  EXPECT_EQ(verdict(".mp3", file).state, end_state::truncated);
  append(file, "other bytes, not a frame");
  const file_end found = verdict(".mp3", file);
  EXPECT_EQ(found.state, end_state::damaged);
  EXPECT_EQ(found.at, chain_end);
}

// Frames that no count bounds: where the last one ends at the last byte
// held nothing closes the chain (another frame may follow in a cluster the
// chain lost); a tag after them, or zeros, close it; a frame header whose
// frame runs past the bytes held is a cut.
TEST(Mp3End, UncountedFramesUpToTheLastByte) {
  const bytes frames = read_sample("media-mpeg2.mp3");
  const std::uint64_t end = frames.size();
  EXPECT_TRUE(ends_at(".mp3", frames, end, end_proof::held_end));

  bytes tagged = frames;
  append(tagged, id3v1_tag());
  EXPECT_TRUE(ends_at(".mp3", tagged, tagged.size(), end_proof::marker));

  bytes zeros_after = frames;
  zeros_after.resize(end + 600, 0);
  EXPECT_TRUE(ends_at(".mp3", zeros_after, end, end_proof::marker));

  bytes partial = frames;
  append(partial, bytes(frames.begin(), frames.begin() + 100));  // the first frame's header and some of its bytes
  EXPECT_EQ(verdict(".mp3", partial).state, end_state::truncated);
}

TEST(Mp3End, CutInsideAFrameHeader) {
  // The source ends one to three bytes into the header of a frame: cut
  // off, whether the first frame counts the frames or not.
  for (const char* sample : {"media-vbr.mp3", "media-tagged.mp3"}) {
    const bytes whole = read_sample(sample);
    const file_end closed = verdict(".mp3", whole);
    ASSERT_EQ(closed.state, end_state::complete) << sample;
    // The header of a frame in the middle, found along the chain.
    std::size_t frame = whole[0] == 'I' ? 10 + (whole[6] << 21 | whole[7] << 14 | whole[8] << 7 | whole[9]) : 0;
    while (frame < whole.size() / 2) frame += rekuper::mpeg_audio_frame_at(std::span(whole).subspan(frame, 4))->length;
    for (std::size_t held = 1; held <= 3; ++held) {
      const bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(frame + held));
      EXPECT_EQ(verdict(".mp3", cut).state, end_state::truncated) << sample << " " << held;
    }
  }
}

TEST(Mp3End, NoFrameAfterTheTag) {
  bytes file = id3v2_tag(3, 20, false);
  append(file, "not a frame at all");
  file.resize(2000, 0x55);
  const file_end found = verdict(".mp3", file);
  EXPECT_EQ(found.state, end_state::damaged);
  EXPECT_EQ(found.at, 30u);
}

// A free-format bitrate (index 0): no header says how long its frames are.
TEST(Mp3End, FreeFormatIsUndecided) {
  bytes file = id3v2_tag(3, 20, false);
  append_bytes(file, {0xFF, 0xFB, 0x00, 0x44});
  file.resize(3000, 0x55);
  EXPECT_EQ(verdict(".mp3", file).state, end_state::uncertain);
}

// A tag and then only zeros, past a large cluster's worth: the frames
// never came.
TEST(Mp3End, OnlyZerosAfterTheTag) {
  bytes file = id3v2_tag(3, 200, false);
  file.resize(file.size() + 200 * 1024, 0);
  EXPECT_EQ(verdict(".mp3", file).state, end_state::truncated);
}

}  // namespace
