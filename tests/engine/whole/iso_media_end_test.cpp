// ISO base media: top-level boxes by their sizes, the movie box present
// and its children filling it; what is no top-level box ends the file.
#include <gtest/gtest.h>

#include "media_fixtures.hpp"
#include "sample_cases.hpp"

namespace {

using namespace rekuper::whole;
using namespace rekuper::whole::testing;

bytes box(std::string_view type, const bytes& content) {
  bytes out;
  append_u32be(out, static_cast<std::uint32_t>(8 + content.size()));
  append(out, type);
  append(out, content);
  return out;
}

bytes file_type() {
  bytes content;
  append(content, "isom");
  append_u32be(content, 0x200);
  append(content, "isomiso2mp41");
  return box("ftyp", content);
}

bytes movie() {
  bytes header(100, 0);
  return box("moov", box("mvhd", header));
}

TEST(IsoMediaEnd, BoxesToWhatIsNoBox) {
  bytes file = file_type();
  append(file, box("mdat", bytes(3000, 0x11)));
  append(file, movie());
  append(file, box("free", bytes(20, 0)));
  const std::uint64_t end = file.size();
  // Zeros, then old bytes that are no box of this file.
  file.resize(end + 300, 0);
  append(file, "old data, no box here");
  file.resize(8192, 0x42);
  EXPECT_TRUE(ends_at(".mp4", file, end, end_proof::length));
}

// A 64-bit size (size field 1) stands for the box's whole length.
TEST(IsoMediaEnd, LargeSizeBox) {
  bytes file = file_type();
  append(file, movie());
  append_u32be(file, 1);
  append(file, "mdat");
  append_u64be(file, 16 + 5000);
  file.resize(file.size() + 5000, 0x22);
  const std::uint64_t end = file.size();
  file.resize(end + 1000, 0);
  EXPECT_TRUE(ends_at(".mov", file, end));
}

TEST(IsoMediaEnd, UndecidableLayouts) {
  // A box of size 0 runs to the end of the file, wherever that is.
  bytes to_end = file_type();
  append(to_end, movie());
  append_u32be(to_end, 0);
  append(to_end, "mdat");
  to_end.resize(6000, 0x33);
  EXPECT_EQ(verdict(".mp4", to_end).state, end_state::uncertain);

  // A box of a type no such file has at the top, before the movie box.
  bytes unknown = file_type();
  append(unknown, box("abcd", bytes(50, 1)));
  append(unknown, movie());
  EXPECT_EQ(verdict(".mp4", unknown).state, end_state::uncertain);
}

// Media data and no movie box: the movie box, written last, never came;
// after media data of size 0 (to the end of the file) it cannot come.
TEST(IsoMediaEnd, NoMovieBoxIsTruncated) {
  bytes file = file_type();
  append(file, box("mdat", bytes(3000, 0x11)));
  file.resize(4096, 0);
  EXPECT_EQ(verdict(".mp4", file).state, end_state::truncated);

  bytes to_end = file_type();
  append_u32be(to_end, 0);
  append(to_end, "mdat");
  to_end.resize(6000, 0x33);
  EXPECT_EQ(verdict(".mp4", to_end).state, end_state::truncated);
}

// A meta box at the top is the index of a still picture, never of a movie.
TEST(IsoMediaEnd, AMovieNeedsItsMovieBox) {
  bytes file = file_type();
  append(file, box("meta", bytes(40, 0)));
  append(file, box("mdat", bytes(300, 0x11)));
  const std::uint64_t end = file.size();
  file.resize(4096, 0);
  EXPECT_EQ(verdict(".mp4", file).state, end_state::truncated);
  EXPECT_EQ(verdict(".cr3", file).state, end_state::truncated);
  EXPECT_TRUE(ends_at(".heic", file, end));
}

// An image sequence has a meta box and then a movie box: both are its own.
TEST(IsoMediaEnd, ImageSequenceEndsAfterBothIndexes) {
  const bytes sample = read_sample("media-sequence.avif");
  bytes file = sample;
  append(file, read_sample("media-still.avif"));
  EXPECT_TRUE(ends_at(".avif", file, sample.size()));
}

TEST(IsoMediaEnd, ChildPastTheMovieBoxIsDamage) {
  bytes file = file_type();
  const std::size_t movie_at = file.size();
  bytes content = box("mvhd", bytes(100, 0));
  const std::size_t child_at = movie_at + 8 + content.size();
  append_u32be(content, 500);  // a trak box of 500 bytes in 50
  append(content, "trak");
  content.resize(content.size() + 42, 0);
  append(file, box("moov", content));
  append(file, box("mdat", bytes(100, 0)));
  file.resize(4096, 0);
  const file_end found = verdict(".mp4", file);
  EXPECT_EQ(found.state, end_state::damaged);
  EXPECT_EQ(found.at, child_at);
}

// Another file right after the end, without a gap: its file-type box is
// no box of the first.
TEST(IsoMediaEnd, AnotherFileRightAfter) {
  bytes file = read_sample("media-faststart.mp4");
  const std::uint64_t end = file.size();
  append(file, read_sample("media-moov-last.mp4"));
  EXPECT_TRUE(ends_at(".mp4", file, end));
}

}  // namespace
