// The fast scan against the literal block scan on generated files.

#include <gtest/gtest.h>

#include <random>

#include "deep_scan.hpp"
#include "memory_file.hpp"
#include "recording_view.hpp"
#include "reference_scan.hpp"
#include "signatures.hpp"

namespace rekuper {
namespace {

using testing::memory_file;
using testing::recording_view;
using testing::reference_scan;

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

TEST(DeepScanDifferential, AgreesWithTheBlockScanOnPlantedPatterns) {
  std::mt19937 random(20261222);
  int compared = 0;
  for (const container_check* check : container_checks()) {
    const std::size_t step = 255 - longest_pattern(check->patterns);
    for (int round = 0; round < 400; ++round) {
      const std::size_t size = random() % 3000;
      std::vector<std::uint8_t> bytes(size);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 0x20);
      const int planted = static_cast<int>(random() % 4);
      for (int i = 0; i < planted; ++i) {
        const auto& hex = check->patterns[random() % check->patterns.size()];
        const auto piece = pattern_bytes(hex, static_cast<int>(random() % 2), random);
        if (piece.size() > size) continue;
        // Often right at a block border or at the end of a block.
        std::size_t at = random() % (size - piece.size() + 1);
        if (random() % 2) {
          const std::size_t border = (random() % (size / step + 1)) * step + (random() % 2 ? 256 : 0);
          const std::size_t shift = random() % (piece.size() + 1);
          if (border >= shift && border - shift + piece.size() <= size) at = border - shift;
        }
        std::copy(piece.begin(), piece.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
      }
      const int expected = reference_scan(bytes, check->patterns).index;
      for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{256}, std::size_t{1000}, default_chunk_size}) {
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
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace rekuper
