// The scan of a whole file for an ordered pattern list: which pattern wins,
// what the scan bar shows, how read faults end it, huge files.

#include "deep_scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "memory_file.hpp"
#include "recording_view.hpp"
#include "reference_scan.hpp"
#include "signatures.hpp"

namespace rekuper {
namespace {

using testing::bar_state;
using testing::memory_file;
using testing::recording_view;
using testing::reference_scan;

using strings = std::vector<std::string_view>;

// Chunk sizes the fast scan is run with: a byte, odd sizes, one block,
// and its default.
constexpr std::size_t chunk_sizes[] = {1, 7, 256, 1000, default_chunk_size};

// Built once, on the first call. The cases below count on its order (0 is "Microsoft Office
// Word-Dokument", 1 "Microsoft Word", 2 "Microsoft Excel") and on a longest pattern of 76 digits,
// which gives the step 255 - 76 = 179.
const strings& office_list() {
  static const strings list(container_checks()[0]->patterns.begin(), container_checks()[0]->patterns.end());
  return list;
}

// The background gives only the digits 2 and 0, and the patterns used in these tests each need
// some other digit, so a hit can come only from planted text.
std::vector<std::uint8_t> spaces(std::size_t size) { return std::vector<std::uint8_t>(size, 0x20); }

// On a piece that does not fit, ASSERT_LE marks the test as failed and leaves this helper before
// the copy; the calling test itself goes on.
void put(std::vector<std::uint8_t>& bytes, std::size_t offset, std::string_view text) {
  ASSERT_LE(offset + text.size(), bytes.size());
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Keeps the file and the view next to the result, so that a test can still ask for the bytes read
// and the state of the bar after the scan.
struct scanned {
  scan_result result;
  memory_file file;
  recording_view view;
};

// Scans bytes with list; prepare may break the file first.
std::unique_ptr<scanned> scan(const std::vector<std::uint8_t>& bytes, const strings& list, std::size_t chunk,
                              const std::function<void(memory_file&)>& prepare = {}) {
  auto run = std::make_unique<scanned>(scanned{{}, memory_file(bytes), {}});
  // The default argument is an empty function, and calling that would throw.
  if (prepare) prepare(run->file);
  run->result = ScanFileForPatterns(run->file, run->view, list, chunk);
  return run;
}

// ---------------------------------------------------------------------------
// Which pattern wins

struct winner_case {
  const char* name;
  strings list;
  std::size_t size;
  // Offset and text of each piece written over the spaces.
  std::vector<std::pair<std::size_t, std::string_view>> pieces;
  // The expected position in the list, -1 when nothing is found.
  int index;
};

// The earliest block with any match decides, and within it the lowest index. "Microsoft Word" at
// 250 ends at 263, so block 0 (0 to 255) holds only a part and the block at 179 (179 to 434) holds
// it whole. The longer text at 300 ends at 329 in that same block and wins with index 0; at 420 it
// ends at 449, too late for this block, and index 1 stays.
TEST(ScanFileForPatterns, FirstBlockDecidesThenLowestIndex) {
  const strings ab_cd{"4142", "4344"};  // AB, CD; L = 4, step 251
  const winner_case cases[] = {
      {"lower index wins in one block though it stands later", ab_cd, 3000, {{10, "CD"}, {200, "AB"}}, 0},
      {"higher index in an earlier block wins", ab_cd, 3000, {{10, "CD"}, {2000, "AB"}}, 1},
      {"same block decided by the index, not the offset", ab_cd, 3000, {{260, "CD"}, {490, "AB"}}, 0},
      {"nothing planted", ab_cd, 3000, {}, -1},
      {"odd digit: 14 14 24 holds 4142", ab_cd, 600, {{300, "\x14\x14\x24"}}, 0},
      {"a repeated pattern is never returned", {"4344", "4142", "4142"}, 3000, {{2000, "AB"}}, 1},
      {"the empty pattern never matches", {"", "4142"}, 600, {{300, "AB"}}, 1},
      {"a list of the empty pattern finds nothing", {""}, 600, {{300, "AB"}}, -1},
      {"one digit at an odd position", {"7"}, 600, {{400, "\x07"}}, 0},
      {"lower case never matches", {"4a4b", "4A4B"}, 600, {{400, "JK"}}, 1},
      // The Office list: step 179, blocks at 0, 179, 358, 537, ...
      {"Excel alone in the earliest block",
       office_list(),
       3000,
       {{100, "Microsoft Excel"}, {1000, "Microsoft Word"}, {2000, "Microsoft Office Word-Dokument"}},
       2},
      {"Excel and Word in one block", office_list(), 3000, {{100, "Microsoft Excel"}, {200, "Microsoft Word"}}, 1},
      {"straddling 256, found in the block at 179", office_list(), 3000, {{250, "Microsoft Word"}}, 1},
      {"straddling 256 with index 0 in the same block",
       office_list(),
       3000,
       {{250, "Microsoft Word"}, {300, "Microsoft Office Word-Dokument"}},
       0},
      {"straddling 256 with index 0 only in the next block",
       office_list(),
       3000,
       {{250, "Microsoft Word"}, {420, "Microsoft Office Word-Dokument"}},
       1},
  };
  for (const winner_case& c : cases) {
    auto bytes = spaces(c.size);
    for (const auto& [offset, text] : c.pieces) put(bytes, offset, text);
    SCOPED_TRACE(c.name);
    // The expectation is first held against the reference scan, so that a wrong table entry is not
    // taken for an error of the fast scan.
    ASSERT_EQ(reference_scan(bytes, c.list).index, c.index) << "the case itself is wrong";
    for (std::size_t chunk : chunk_sizes) {
      const auto run = scan(bytes, c.list, chunk);
      EXPECT_EQ(run->result.index, c.index) << "chunk " << chunk;
      EXPECT_EQ(run->result.error, 0);
    }
  }
  // The straddling pattern lies wholly in the second block of the walk.
  auto bytes = spaces(3000);
  put(bytes, 250, "Microsoft Word");
  // The walk stops at the block that matched, so no third start is recorded.
  EXPECT_EQ(reference_scan(bytes, office_list()).block_starts, (std::vector<std::int64_t>{0, 179}));
}

// Three endings are tried at each size: a match that touches the last byte, one that lacks its
// last byte, and one that lacks only half a byte. The last two must find nothing, whatever follows
// the file's bytes in memory.
TEST(ScanFileForPatterns, OnlyTheBytesOfTheFileAreSearched) {
  const strings list{"4D6963726F736F667420457863656C", "474946383"};  // Microsoft Excel; GIF8 + 3x
  // Sizes around one and two blocks and one and two chunks of 1000.
  for (std::size_t size : {15u, 100u, 255u, 256u, 257u, 434u, 999u, 1000u, 1001u, 2000u, 2513u}) {
    SCOPED_TRACE("size " + std::to_string(size));
    auto whole = spaces(size);
    put(whole, size - 15, "Microsoft Excel");
    auto cut = spaces(size);
    put(cut, size - 14, "Microsoft Exce");
    auto half_byte = spaces(size);
    // These are the eight digits 47494638, while the pattern wants a ninth, 3, which only a byte
    // past the end could supply.
    put(half_byte, size - 4, "GIF8");
    for (std::size_t chunk : chunk_sizes) {
      EXPECT_EQ(scan(whole, list, chunk)->result.index, 0) << "chunk " << chunk;
      EXPECT_EQ(scan(cut, list, chunk)->result.index, -1) << "chunk " << chunk;
      EXPECT_EQ(scan(half_byte, list, chunk)->result.index, -1) << "chunk " << chunk;
    }
  }
  // Bytes left in the scan's buffer from an earlier chunk must not complete
  // a pattern cut off by the end of the file: with chunks of 1000 the tail
  // "el" of the second chunk sits where the third chunk ends.
  auto stale = spaces(2513);
  // Offset 1513 is place 513 of the second chunk. The third chunk has the bytes 2000 to 2512, so
  // its text ends at place 512, and the old "el" would complete "Microsoft Excel".
  put(stale, 1513, "el");
  put(stale, 2500, "Microsoft Exc");
  for (std::size_t chunk : chunk_sizes) EXPECT_EQ(scan(stale, list, chunk)->result.index, -1) << "chunk " << chunk;
}

TEST(ScanFileForPatterns, StartsAtTheFirstByteWhateverThePositionBefore) {
  auto bytes = spaces(3000);
  put(bytes, 20, "Microsoft Word");
  // A scan that began at the old position would give itself away: from 21 or 1000 it would miss
  // the Word text at 20 and return 2 for this one, and from 2999 on it would return -1.
  put(bytes, 2500, "Microsoft Excel");
  for (std::size_t chunk : chunk_sizes)
    for (std::int64_t before : {0, 21, 1000, 2999, 3000, 100000}) {
      const auto run = scan(bytes, office_list(), chunk, [&](memory_file& f) { f.seek(before); });
      EXPECT_EQ(run->result.index, 1) << "chunk " << chunk << " position before " << before;
    }
}

TEST(ScanFileForPatterns, EmptyListReadsTheWholeFileAndFindsNothing) {
  for (std::size_t size : {0u, 1u, 255u, 256u, 5000u})
    for (std::size_t chunk : chunk_sizes) {
      const auto run = scan(spaces(size), {}, chunk);
      EXPECT_EQ(run->result.index, -1);
      EXPECT_EQ(run->result.error, 0);
      // Each byte is read exactly once, without the repeated reads that the overlapping blocks of
      // a literal walk would cause.
      EXPECT_EQ(run->file.bytes_read, static_cast<std::int64_t>(size)) << "size " << size << " chunk " << chunk;
      EXPECT_FALSE(run->view.scan.visible());
    }
}

// ---------------------------------------------------------------------------
// Read faults

struct fault_case {
  const char* name;
  std::vector<std::pair<std::size_t, std::string_view>> pieces;
  // Offset of the byte that cannot be read.
  std::int64_t fail_at;
  int index;
  // In these cases an error goes with index -1 and a match with error 0; the two are not reported
  // together.
  int error;
};

// A fault counts only if the block walk would reach it before a match. The text at 560 ends at 574
// and lies in block 2, so a fault at 700, first touched by block 3, does not matter: the result is
// 2. A fault at 600 lies in block 2 itself and gives EIO. With chunks of 1000 the very first read
// covers both places, and the answer must still be the same.
TEST(ScanFileForPatterns, ReadErrorIsToldApartFromNothingFound) {
  // The Office list: block 2 covers 358..613, block 3 covers 537..792.
  const fault_case cases[] = {
      {"error in block 3, nothing before", {{2000, "Microsoft Excel"}}, 700, -1, EIO},
      {"error in the first block", {{100, "Microsoft Excel"}}, 10, -1, EIO},
      {"match in block 0, error later in block 0", {{10, "Microsoft Excel"}}, 200, -1, EIO},
      {"match in block 0, error in block 3", {{100, "Microsoft Excel"}}, 700, 2, 0},
      {"match only in block 2, error only in block 3", {{560, "Microsoft Excel"}}, 700, 2, 0},
      {"match in block 2, error in blocks 2 and 3", {{560, "Microsoft Excel"}}, 600, -1, EIO},
      {"match in block 1, block 1 unreadable", {{250, "Microsoft Word"}}, 420, -1, EIO},
      {"match in block 1, error far on", {{250, "Microsoft Word"}}, 2900, 1, 0},
      {"error at the last byte, nothing found", {}, 2999, -1, EIO},
  };
  for (const fault_case& c : cases) {
    auto bytes = spaces(3000);
    for (const auto& [offset, text] : c.pieces) put(bytes, offset, text);
    SCOPED_TRACE(c.name);
    for (std::size_t chunk : chunk_sizes) {
      const auto run = scan(bytes, office_list(), chunk, [&](memory_file& f) { f.fail_read_at(c.fail_at, EIO); });
      EXPECT_EQ(run->result.index, c.index) << "chunk " << chunk;
      EXPECT_EQ(run->result.error, c.error) << "chunk " << chunk;
      EXPECT_FALSE(run->view.scan.visible());
    }
  }
}

// ---------------------------------------------------------------------------
// The scan bar

TEST(ScanFileForPatterns, BarIsPreparedShownAndHiddenOnEveryReturn) {
  struct bar_case {
    const char* name;
    std::function<void(memory_file&)> prepare;
    int index;
    bool error;
    // False when the file cannot tell its size. The scan then still runs and finds its match, but
    // the bar's maximum is not fixed by the test.
    bool size_known;
  };
  const bar_case cases[] = {
      {"readable", {}, 1, false, true},
      {"read error", [](memory_file& f) { f.fail_read_at(50); }, -1, true, true},
      {"failed seek", [](memory_file& f) { f.fail_seek(); }, -1, true, true},
      {"failed size", [](memory_file& f) { f.fail_size(); }, 1, false, false},
  };
  // The match lies behind the fault at byte 50, so the read error comes first even in the file
  // with a match.
  auto bytes = spaces(3000);
  put(bytes, 1200, "Microsoft Word");
  auto empty_bytes = spaces(3000);
  for (const bar_case& c : cases)
    for (bool with_match : {true, false})
      for (std::size_t chunk : chunk_sizes) {
        SCOPED_TRACE(std::string(c.name) + (with_match ? " with a match" : " without") + " chunk " +
                     std::to_string(chunk));
        memory_file file(with_match ? bytes : empty_bytes);
        if (c.prepare) c.prepare(file);
        recording_view view;
        // Left over from an earlier scan.
        view.scan.set_max(50);
        // Together with the maximum of 50 and the position of 30 these values differ from what the
        // scan has to set, so each step of its preparation shows up in the history.
        view.scan.set_min(5);
        view.scan.set_position(30);
        // Makes the first entry of the history the first change done by the scan.
        view.scan.history.clear();
        bool hidden_while_busy = false;
        // Messages are where a user would see the bar, so it has to be visible in every such
        // round.
        view.on_process_messages = [&] { hidden_while_busy |= !view.scan.visible(); };

        const scan_result got = ScanFileForPatterns(file, view, office_list(), chunk);
        EXPECT_EQ(got.index, with_match ? c.index : -1);
        EXPECT_EQ(got.error != 0, c.error);
        const auto& h = view.scan.history;
        // The least a scan leaves behind: minimum, maximum, position, shown, hidden. It also
        // guards the fixed indexes used below.
        ASSERT_GE(h.size(), 5u);
        const std::int64_t max = c.size_known ? 3000 : h[1].max;
        if (c.size_known) {
          EXPECT_EQ(h[0], (bar_state{0, 50, 30, false})) << "min first";
          EXPECT_EQ(h[1], (bar_state{0, 3000, 30, false})) << "then max";
        }
        // The position goes back to 0 while the bar is still hidden, so the old 30 is not shown.
        EXPECT_EQ(h[2], (bar_state{0, max, 0, false})) << "then position";
        EXPECT_EQ(h[3], (bar_state{0, max, 0, true})) << "then shown";
        for (std::size_t i = 4; i + 1 < h.size(); ++i) EXPECT_TRUE(h[i].visible) << "state " << i;
        EXPECT_FALSE(h.back().visible);
        EXPECT_FALSE(hidden_while_busy);
      }
}

// Where the walk's next block begins once `read` bytes are known: the first
// block that the bytes read do not wholly hold.
std::int64_t next_block(const std::vector<std::int64_t>& block_starts, std::int64_t read) {
  // With starts 0, 179, 358 and 256 bytes read, block 0 is complete and the block at 179 would
  // need 435 bytes, so the result is 179. The list must not be empty, because the fallback takes
  // its last element.
  for (std::int64_t start : block_starts)
    if (start + 256 > read) return start;
  return block_starts.back();
}

// Nothing is planted, so every scan runs to the end of the file. The three lists differ in their
// longest pattern and thereby in the block starts the bar has to follow.
TEST(ScanFileForPatterns, BarFollowsTheWalkAndMessagesAreProcessedBetweenChunks) {
  for (const strings& list : {office_list(), strings{"415649", "57415645"}, strings{}})
    for (std::size_t size : {0u, 100u, 256u, 257u, 3000u, 10007u}) {
      const auto bytes = spaces(size);
      const auto walk = reference_scan(bytes, list);
      for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{256}, std::size_t{1000}}) {
        SCOPED_TRACE("longest " + std::to_string(longest_pattern(list)) + " size " + std::to_string(size) + " chunk " +
                     std::to_string(chunk));
        recording_view view;
        std::vector<int> messages_at_read;
        struct counting : memory_file {
          using memory_file::memory_file;
          // Has to be set before the scan starts, since read calls it without a check.
          std::function<void()> before_read;
          io_result read(std::span<std::uint8_t> buffer) override {
            before_read();
            return memory_file::read(buffer);
          }
        } counted(bytes);
        // Notes how many message rounds had taken place when each read began; a count that does
        // not grow means two reads without a round between them.
        counted.before_read = [&] { messages_at_read.push_back(view.messages_processed); };
        std::vector<std::int64_t> positions;
        view.on_process_messages = [&] {
          positions.push_back(view.scan.position());
          // The bar shows the start of the block the walk would be in, not the number of bytes
          // read, so it stays put while a block fills up with small chunks.
          EXPECT_EQ(view.scan.position(), next_block(walk.block_starts, counted.bytes_read))
              << "after " << counted.bytes_read << " bytes";
        };
        EXPECT_EQ(ScanFileForPatterns(counted, view, list, chunk).index, -1);
        // Every read after the first follows a round of message processing.
        for (std::size_t i = 1; i < messages_at_read.size(); ++i)
          EXPECT_GT(messages_at_read[i], messages_at_read[i - 1]) << "read " << i;
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        if (size >= 3000) {
          // For 3000 bytes at least three rounds, for 10007 at least ten, even with the largest
          // chunk. It also makes sure that back() below has an element.
          ASSERT_GT(positions.size(), size / 1000 - 1);
          EXPECT_EQ(positions.back(), walk.block_starts.back());
        }
      }
    }
}

// ---------------------------------------------------------------------------
// A file beyond 4 GiB

// A huge file of spaces with a few planted pieces; reads fill whole buffers
// at once so that scanning gigabytes stays quick.
class sparse_file : public open_file {
 public:
  sparse_file(std::int64_t size, std::vector<std::pair<std::int64_t, std::string>> pieces)
      : size_(size), pieces_(std::move(pieces)) {}
  io_result size() override { return {size_, 0}; }
  io_result seek(std::int64_t offset) override {
    position_ = offset;
    return {offset, 0};
  }
  io_result read(std::span<std::uint8_t> buffer) override {
    // At or beyond the end the difference is zero or negative, and the clamp turns it into an
    // empty read without error.
    const std::int64_t count = std::clamp<std::int64_t>(size_ - position_, 0, static_cast<std::int64_t>(buffer.size()));
    std::memset(buffer.data(), 0x20, static_cast<std::size_t>(count));
    for (const auto& [offset, text] : pieces_)
      for (std::size_t i = 0; i < text.size(); ++i) {
        const std::int64_t at = offset + static_cast<std::int64_t>(i);
        // Only the bytes that fall into this read are laid over the spaces, so a piece split
        // between two reads comes out whole.
        if (at >= position_ && at < position_ + count) buffer[static_cast<std::size_t>(at - position_)] = text[i];
      }
    position_ += count;
    highest_read = std::max(highest_read, position_);
    return {count, 0};
  }
  // Shows how far into the file the scan really read.
  std::int64_t highest_read = 0;

 private:
  std::int64_t size_;
  std::vector<std::pair<std::int64_t, std::string>> pieces_;
  std::int64_t position_ = 0;
};

// Offsets, the bar's maximum and its position must all hold values above 32 bits. An offset cut to
// 32 bits would turn the place of the match into 3 MiB + 12345.
TEST(ScanFileForPatterns, FindsThePatternOfAFiveGibibyteFileBeyondFourGibibytes) {
  constexpr std::int64_t gib = std::int64_t{1} << 30;
  constexpr std::int64_t size = 5 * gib;
  constexpr std::int64_t at = 4 * gib + 3 * (std::int64_t{1} << 20) + 12345;
  // WAVE at an odd digit: the bytes x5 74 15 64 5x.
  sparse_file file(size, {{at, "\x25\x74\x15\x64\x52"}});
  recording_view view;
  std::int64_t highest_position = 0;
  view.on_process_messages = [&] { highest_position = std::max(highest_position, view.scan.position()); };
  // The planted bytes read 2574156452, where 57415645 starts at the second digit. 415649 comes
  // close at the fourth digit, where 415645 stands, and must not win.
  const strings list{"415649", "57415645"};
  const scan_result got = ScanFileForPatterns(file, view, list);
  EXPECT_EQ(got.index, 1);
  EXPECT_EQ(got.error, 0);
  // The read has to reach past the last of the five planted bytes.
  EXPECT_GE(file.highest_read, at + 5);
  ASSERT_GE(view.scan.history.size(), 4u);
  // The fourth state, after minimum, maximum and position were set: shown, with the full size of 5
  // GiB as its maximum.
  EXPECT_EQ(view.scan.history[3], (bar_state{0, size, 0, true}));
  EXPECT_GT(highest_position, 4 * gib);
  EXPECT_FALSE(view.scan.visible());
}

}  // namespace
}  // namespace rekuper
