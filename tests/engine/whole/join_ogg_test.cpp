#include "join_ogg.hpp"

#include <gtest/gtest.h>

#include "join_fixtures.hpp"

namespace rekuper::whole {
namespace {

using testing::cut_at_clusters;
using testing::part_bytes;
using testing::read_sample;

join_verdict tried(const std::vector<const part_bytes*>& parts) { return testing::tried_join(".ogg", parts); }

// Where each page of the sample begins.
std::vector<std::size_t> page_starts(const part_bytes& file) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at + 27 <= file.size();) {
    starts.push_back(at);
    std::size_t length = 27u + file[at + 26];
    for (std::size_t i = 0; i < file[at + 26]; ++i) length += file[at + 27 + i];
    at += length;
  }
  return starts;
}

part_bytes from_page(const part_bytes& file, std::size_t page) {
  return part_bytes(file.begin() + static_cast<std::ptrdiff_t>(page_starts(file).at(page)), file.end());
}

TEST(JoinOgg, ASeamWherePagesMeetProvesNothing) {
  // The Vorbis sample cut after its header pages; the Opus sample's stream
  // has the same serial number (1), and its first audio page is numbered 2
  // as the Vorbis stream's is: by serial and page numbers it follows as
  // well as the right piece.
  const part_bytes ogg = read_sample("media-tone.ogg");
  const auto parts = cut_at_clusters(ogg, page_starts(ogg).at(2), {1});
  const part_bytes opus_audio = from_page(read_sample("media-tone.opus"), 2);
  EXPECT_EQ(tried({&parts[0], &parts[1]}), join_verdict::cannot_prove);
  EXPECT_EQ(tried({&parts[0], &opus_audio}), join_verdict::cannot_prove);
  // Numbered wrong, it fails: the Opus stream's next page, the Vorbis
  // stream's page after next.
  const part_bytes opus_later = from_page(read_sample("media-tone.opus"), 3);
  EXPECT_EQ(tried({&parts[0], &opus_later}), join_verdict::fails);
  const part_bytes clip = read_sample("media-clip.ogv");
  const auto clip_parts = cut_at_clusters(clip, page_starts(clip).at(5), {1});
  const part_bytes skipping = from_page(clip, 6);
  EXPECT_EQ(tried({&clip_parts[0], &skipping}), join_verdict::fails);
}

TEST(JoinOgg, APieceOfZerosOrTextWhereAPageShouldBeginFails) {
  // The walk alone cannot judge a stream that stops without its last page
  // and zeros after it; at a seam that is a piece of something else.
  const part_bytes clip = read_sample("media-clip.ogv");
  const auto parts = cut_at_clusters(clip, page_starts(clip).at(5), {1});
  part_bytes zeros(4096, 0), led_by_zero = testing::random_bytes(4096, 9);
  led_by_zero[0] = 0;
  for (const part_bytes* wrong : {&zeros, &led_by_zero}) EXPECT_EQ(tried({&parts[0], wrong}), join_verdict::fails);
  // Inside a page the CRC turns them away, as it does any wrong bytes.
  const auto inside = cut_at_clusters(read_sample("media-tone.ogg"), 512, {3});
  EXPECT_EQ(tried({&inside[0], &zeros}), join_verdict::fails);
}

}  // namespace
}  // namespace rekuper::whole
