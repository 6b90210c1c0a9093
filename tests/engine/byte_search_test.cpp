// The search of an open file for a few byte strings, walked from hit to hit
// as the package walk does it, against a plain search of the bytes.

#include "byte_search.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "memory_file.hpp"
#include "recording_view.hpp"

namespace rekuper {
namespace {

using testing::memory_file;
using testing::recording_view;
using namespace std::string_view_literals;

struct hit {
  std::int64_t offset;
  std::size_t which;
  friend bool operator==(const hit&, const hit&) = default;
};

std::vector<hit> plain_hits(const std::vector<std::uint8_t>& bytes, std::span<const std::string_view> needles) {
  std::vector<hit> hits;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (std::size_t at = 0; at < text.size(); ++at)
    for (std::size_t i = 0; i < needles.size(); ++i)
      if (text.substr(at, needles[i].size()) == needles[i]) {
        hits.push_back({static_cast<std::int64_t>(at), i});
        break;
      }
  return hits;
}

TEST(ByteSearch, WalksFromHitToHitAcrossChunkBordersAndReadsInBetween) {
  static constexpr std::string_view needles[] = {"PK\x03\x04"sv, "PK\x01\x02"sv};
  std::vector<std::uint8_t> bytes(20000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 7919) % 251);
  // Hits at the start, across every chunk border of 4096 bytes, back to back
  // and at the very end.
  for (std::size_t at : {std::size_t{0}, std::size_t{4094}, std::size_t{8190}, std::size_t{8194}, std::size_t{12285},
                         std::size_t{16384}, bytes.size() - 4}) {
    const std::string_view n = at % 2 ? needles[1] : needles[0];
    std::copy(n.begin(), n.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  }
  const std::vector<hit> expected = plain_hits(bytes, needles);
  ASSERT_EQ(expected.size(), 7u);

  for (const std::size_t chunk : {std::size_t{4096}, std::size_t{1} << 20}) {
    SCOPED_TRACE(chunk);
    memory_file file(bytes);
    recording_view view;
    byte_search search(needles);
    std::vector<hit> found;
    for (std::int64_t from = 0;;) {
      const byte_hit h = search.find(file, view, from, chunk);
      ASSERT_EQ(h.error, 0);
      if (h.offset < 0) break;
      found.push_back({h.offset, h.which});
      from = h.offset + 1;
      file.seek(5);  // the walk reads a header elsewhere
      std::uint8_t header[30];
      file.read(header);
    }
    EXPECT_EQ(found, expected);
    EXPECT_LE(file.bytes_read, static_cast<std::int64_t>(bytes.size() + 7 * 30 + 4096)) << "read about once";
  }
}

TEST(ByteSearch, AReadErrorIsReported) {
  static constexpr std::string_view needles[] = {"PK\x03\x04"sv};
  memory_file file(std::vector<std::uint8_t>(10000, 0x20));
  file.fail_read_at(6000);
  recording_view view;
  byte_search search(needles);
  const byte_hit h = search.find(file, view, 0, 4096);
  EXPECT_EQ(h.offset, -1);
  EXPECT_EQ(h.error, EIO);
}

}  // namespace
}  // namespace rekuper
