// The fast scan against the literal block scan on generated files.

#include <gtest/gtest.h>

#include <random>

#include "deep_scan.hpp"
#include "hex.hpp"
#include "memory_file.hpp"
#include "recording_view.hpp"
#include "reference_scan.hpp"
#include "signatures.hpp"

namespace rekuper {
namespace {

using testing::memory_file;
using testing::recording_view;
using testing::reference_scan;

// An alignment of 1 puts one random digit in front, so the pattern starts in the low half of a
// byte. With "4142" the digits become x4142y, which are the three bytes x4 14 2y; with 0 they are
// just 41 42.
std::vector<std::uint8_t> pattern_bytes(std::string_view hex, int alignment, std::mt19937& random) {
  // Bytes holding the pattern at the given digit alignment, the half bytes
  // around it random.
  std::string digits;
  if (alignment) digits += "0123456789ABCDEF"[random() % 16];
  digits += hex;
  if (digits.size() % 2) digits += "0123456789ABCDEF"[random() % 16];
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < digits.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// Both scans must name the same pattern for every chunk size, since the chunk is only a matter of
// how the file is read. The seed is fixed, so a failing round comes back with the same size and
// bytes on the next run.
TEST(DeepScanDifferential, AgreesWithTheBlockScanOnPlantedPatterns) {
  std::mt19937 random(20261222);
  int compared = 0;
  for (const container_check* check : container_checks()) {
    // The distance between block starts: a block has 256 bytes and the next one goes back by the
    // longest pattern's digit count plus one. Four digits give 251.
    const std::size_t step = 255 - longest_pattern(check->patterns);
    for (int round = 0; round < 400; ++round) {
      const std::size_t size = random() % 3000;
      std::vector<std::uint8_t> bytes(size);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 0x20);
      const int planted = static_cast<int>(random() % 4);
      for (int i = 0; i < planted; ++i) {
        const auto& hex = check->patterns[random() % check->patterns.size()];
        const auto piece = pattern_bytes(hex, static_cast<int>(random() % 2), random);
        // Without this the unsigned size - piece.size() below would wrap around.
        if (piece.size() > size) continue;
        // Often right at a block border or at the end of a block.
        std::size_t at = random() % (size - piece.size() + 1);
        if (random() % 2) {
          const std::size_t border = (random() % (size / step + 1)) * step + (random() % 2 ? 256 : 0);
          // A shift of 0 starts the piece at the border, the full length ends it there, and a
          // value in between lets it straddle the border.
          const std::size_t shift = random() % (piece.size() + 1);
          if (border >= shift && border - shift + piece.size() <= size) at = border - shift;
        }
        std::copy(piece.begin(), piece.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
      }
      const int expected = reference_scan(bytes, check->patterns).index;
      for (std::size_t chunk :
           {std::size_t{1}, std::size_t{7}, std::size_t{256}, std::size_t{1000}, default_chunk_size}) {
        memory_file file(bytes);
        recording_view view;
        const scan_result got = ScanFileForPatterns(file, view, check->patterns, chunk);
        ASSERT_EQ(got.index, expected) << check->name << " size " << size << " chunk " << chunk << " round " << round;
        ASSERT_EQ(got.error, 0);
        ASSERT_FALSE(view.scan.visible());
        ++compared;
      }
    }
  }
  // An empty list of checks would otherwise pass without a single comparison.
  EXPECT_GT(compared, 0);
}

// The block walk over the file interface, read faults included: seek to the
// block, read up to 256 bytes, search their hex text, step back L + 1.
scan_result literal_walk(open_file& file, pattern_list list) {
  const auto longest = static_cast<std::int64_t>(longest_pattern(list));
  std::int64_t position = 0;
  for (;;) {
    if (const io_result moved = file.seek(position); !moved.ok()) return {-1, moved.error};
    std::uint8_t block[256];
    // A fault anywhere in the block ends the walk before its text is searched, so a match in the
    // same block is lost to the error.
    const io_result got = file.read(block);
    if (!got.ok()) return {-1, got.error};
    const std::string text = BufferToHex(block, got.value - 1);
    // List order decides within a block. Empty patterns are passed over because find would report
    // them at position 0 of any text.
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!list[i].empty() && text.find(list[i]) != std::string::npos) return {static_cast<int>(i), 0};
    // A short block is the last one. A file of exactly 256 bytes still gets a second, short block.
    if (got.value < 256) return {-1, 0};
    // Going back L + 1 bytes keeps a match cut by the block's end whole in the next block: four
    // digits touch at most three bytes, and five are read again. The walk advances only while L is
    // at most 254.
    position += got.value - (longest + 1);
  }
}

// Digits drawn from a few values, so that near misses and overlapping
// occurrences are common.
char digit(std::mt19937& random, bool narrow) {
  return narrow ? "0124AF"[random() % 6] : "0123456789ABCDEF"[random() % 16];
}

std::vector<std::string> random_list(std::mt19937& random, bool narrow) {
  std::vector<std::string> list(1 + random() % 5);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const unsigned kind = random() % 12;
    std::string& p = list[i];
    if (kind == 0) continue;  // the empty pattern
    if (kind == 1 && i > 0) {
      p = list[random() % i];  // a repeat
    } else if (kind == 2 && i > 0 && !list[i - 1].empty()) {
      p = list[i - 1].substr(0, 1 + random() % list[i - 1].size());  // a prefix of the one before
    } else {
      // Now and then a pattern of 150 to 254 digits. 254 is the limit: it leaves a step of 1, and
      // one digit more would make the step 0, by which the test divides.
      const std::size_t length = kind == 3 && random() % 3 == 0 ? 150 + random() % 105 : 1 + random() % 24;
      for (std::size_t d = 0; d < length; ++d) p += digit(random, narrow);
    }
  }
  return list;
}

// Sizes, borders and faults are drawn around the places where a chunked scan could differ from the
// block walk. Each round runs with its drawn chunk size and with the default one.
TEST(DeepScanDifferential, AgreesOnRandomListsAtBlockAndChunkBordersAndOddSizes) {
  std::mt19937 random(7301);
  constexpr std::size_t chunks[] = {1, 2, 3, 5, 16, 255, 256, 257, 1000};
  int faults = 0;
  for (int round = 0; round < 3000; ++round) {
    const bool narrow = random() % 2;
    const std::vector<std::string> owned = random_list(random, narrow);
    // These are views into the strings of owned, which has to stay unchanged while list is in use.
    const std::vector<std::string_view> list(owned.begin(), owned.end());
    const std::size_t longest = longest_pattern(list);
    const std::size_t step = 255 - longest;
    const std::size_t chunk = chunks[random() % std::size(chunks)];

    const std::size_t special[] = {0, 1, 255, 256, 257, chunk, chunk + 1, 2 * chunk, 2 * chunk + 1, 2 * chunk - 1};
    std::size_t size = random() % 3 ? special[random() % std::size(special)] : random() % 3000;
    // With 254 digits the step is 1, and 700 bytes already take 446 blocks.
    if (longest > 150) size = std::min<std::size_t>(size, 700);  // tiny steps: many blocks

    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
      b = random() % 3 ? 0x20
                       : static_cast<std::uint8_t>(
                             std::stoi(std::string{digit(random, narrow), digit(random, narrow)}, nullptr, 16));
    const int planted = static_cast<int>(random() % 4);
    for (int i = 0; i < planted && !list.empty(); ++i) {
      const std::string_view hex = list[random() % list.size()];
      // An empty pattern has no bytes to plant.
      if (hex.empty()) continue;
      const auto piece = pattern_bytes(hex, static_cast<int>(random() % 2), random);
      if (piece.size() > size) continue;
      const std::size_t shift = random() % (piece.size() + 1);
      std::size_t border = 0;
      switch (random() % 5) {
        case 0:
          border = (random() % (size / step + 1)) * step + 256;
          break;  // end of a block
        case 1:
          border = (random() % (size / step + 1)) * step;
          break;  // start of a block
        case 2:
          border = (random() % (size / chunk + 1)) * chunk;
          break;  // a chunk border
        case 3:
          border = size;
          break;  // end of the file
        default:
          border = random() % (size + 1);
          break;
      }
      std::size_t at = border >= shift ? border - shift : 0;
      // Keeps the piece inside the file: a piece of 3 bytes with border = size and shift 1 moves
      // from size - 1 to size - 3.
      at = std::min(at, size - piece.size());
      std::copy(piece.begin(), piece.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }

    const bool faulty = random() % 4 == 0;
    const std::int64_t fail_at = static_cast<std::int64_t>(random() % (size + 1));
    scan_result expected{reference_scan(bytes, list).index, 0};
    // Which error or match comes first depends on the order of the block reads, so a faulty round
    // takes its expectation from the walk over a file with the same fault.
    if (faulty) {
      memory_file walked(bytes);
      walked.fail_read_at(fail_at);
      expected = literal_walk(walked, list);
      faults += expected.error != 0;
    }
    // A large chunk may meet the fault long before the walk would, yet index and error must be the
    // same.
    for (std::size_t c : {chunk, default_chunk_size}) {
      memory_file file(bytes);
      if (faulty) file.fail_read_at(fail_at);
      recording_view view;
      const scan_result got = ScanFileForPatterns(file, view, list, c);
      ASSERT_EQ(got.index, expected.index) << "round " << round << " size " << size << " chunk " << c << " longest "
                                           << longest << (faulty ? " faulty" : "");
      ASSERT_EQ(got.error, expected.error) << "round " << round << " chunk " << c;
      ASSERT_FALSE(view.scan.visible());
    }
  }
  EXPECT_GT(faults, 0);  // the faults reached the scans
}

}  // namespace
}  // namespace rekuper
