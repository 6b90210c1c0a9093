// The one-pass search for several nibble patterns against a plain search of
// the hex text, with every kernel this processor runs; the anchor kernels
// against the byte-by-byte lookup; the deep scan on chunk borders.

#include "pattern_finder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "anchor_search.hpp"
#include "deep_scan.hpp"
#include "hex.hpp"
#include "memory_file.hpp"
#include "recording_view.hpp"
#include "reference_scan.hpp"
#include "signatures.hpp"

namespace rekuper {
namespace {

std::vector<anchor_kernel> kernels() {
  std::vector<anchor_kernel> out;
  for (anchor_kernel k : {anchor_kernel::scalar, anchor_kernel::ssse3, anchor_kernel::avx2})
    if (anchor_kernel_supported(k)) out.push_back(k);
  return out;
}

std::string hex_of(const std::vector<std::uint8_t>& bytes) {
  return bytes.empty() ? std::string() : BufferToHex(bytes, static_cast<std::int64_t>(bytes.size()) - 1);
}

// The byte offset of the first place where `digits` stand in the hex text
// at a digit position of the given parity.
std::optional<std::size_t> first_in_text(const std::string& text, std::string_view digits, int alignment) {
  if (digits.empty()) return std::nullopt;
  for (std::size_t d = static_cast<std::size_t>(alignment); d + digits.size() <= text.size(); d += 2)
    if (text.compare(d, digits.size(), digits) == 0) return d / 2;
  return std::nullopt;
}

std::vector<std::uint8_t> bytes_of(std::string_view digits, int alignment, std::mt19937& random) {
  if (digits.find_first_not_of("0123456789ABCDEF") != std::string_view::npos) return {};
  std::string all;
  if (alignment) all += "0123456789ABCDEF"[random() % 16];
  all += digits;
  if (all.size() % 2) all += "0123456789ABCDEF"[random() % 16];
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < all.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(all.substr(i, 2), nullptr, 16)));
  return out;
}

struct pattern_set {
  std::string name;
  std::vector<std::string> patterns;
};

std::vector<pattern_set> pattern_sets() {
  std::vector<pattern_set> sets;
  for (const container_check* check : container_checks())
    sets.push_back({std::string(check->name), {check->patterns.begin(), check->patterns.end()}});
  // Short patterns: one byte, two bytes, free halves at both ends.
  sets.push_back({"short", {"A", "4D", "0D0", "FFD8", "2E0D0A", "00"}});
  // Patterns that never match, repeats, and patterns that overlap each other.
  sets.push_back({"odd ones", {"", "4G", "4d5a", "4D5A4D", "4D5A4D", "5A4D5A", "A4D5"}});
  // Occurrences one byte apart whose anchors stand at the same place.
  sets.push_back({"self-overlapping", {"414141", "14141"}});
  // More anchors than buckets.
  std::mt19937 random(7);
  pattern_set many{"many", {}};
  for (int i = 0; i < 24; ++i) {
    std::string p;
    const std::size_t digits = 5 + random() % 20;
    for (std::size_t d = 0; d < digits; ++d) p += "0123456789ABCDEF"[random() % 16];
    many.patterns.push_back(p);
  }
  sets.push_back(many);
  return sets;
}

TEST(PatternFinder, FindsTheFirstOccurrenceOfEveryPatternWithEveryKernel) {
  std::mt19937 random(20261222);
  for (const pattern_set& set : pattern_sets()) {
    std::vector<nibble_pattern> variants;
    std::vector<std::pair<std::string, int>> texts;  // digits and alignment of each variant
    for (const std::string& p : set.patterns)
      for (int alignment : {0, 1}) {
        variants.emplace_back(p, alignment);
        texts.emplace_back(p, alignment);
      }
    // Bytes drawn from those of the patterns, so that anchors and partial
    // occurrences are met often.
    std::vector<std::uint8_t> alphabet = {0x00, 0xFF, 0x20};
    for (const auto& [digits, alignment] : texts)
      for (std::uint8_t b : bytes_of(digits, alignment, random)) alphabet.push_back(b);

    for (int round = 0; round < 300; ++round) {
      const std::size_t size = round % 10 == 0 ? 1000 + random() % 4000 : random() % 300;
      std::vector<std::uint8_t> data(size);
      for (auto& b : data)
        b = random() % 3 ? alphabet[random() % alphabet.size()] : static_cast<std::uint8_t>(random());
      for (int planted = static_cast<int>(random() % 4); planted > 0; --planted) {
        const auto& [digits, alignment] = texts[random() % texts.size()];
        const auto piece = bytes_of(digits, alignment, random);
        if (piece.empty() || piece.size() > size) continue;
        // Often around the borders of 16, 32 and 64 bytes or at the end.
        std::size_t at = random() % (size - piece.size() + 1);
        if (random() % 2) {
          const std::size_t border = (random() % (size / 16 + 1)) * 16;
          at = std::min(size - piece.size(), border - std::min(border, random() % (piece.size() + 2)));
        }
        std::copy(piece.begin(), piece.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
      }
      const std::string text = hex_of(data);
      for (anchor_kernel kernel : kernels()) {
        const pattern_finder finder(variants, kernel);
        std::vector<std::optional<std::size_t>> first(variants.size());
        finder.find_first(data, first);
        for (std::size_t v = 0; v < variants.size(); ++v)
          ASSERT_EQ(first[v], first_in_text(text, texts[v].first, texts[v].second))
              << set.name << " pattern " << texts[v].first << " alignment " << texts[v].second << " size " << size
              << " kernel " << static_cast<int>(kernel) << " round " << round;
      }
    }
  }
}

TEST(PatternFinder, DroppedPatternsAreLeftAlone) {
  const std::vector<nibble_pattern> variants = {nibble_pattern("4D5A", 0), nibble_pattern("5A", 0)};
  pattern_finder finder(variants);
  EXPECT_TRUE(finder.searching());
  finder.drop(0);
  const std::vector<std::uint8_t> data = {0x00, 0x4D, 0x5A};
  std::vector<std::optional<std::size_t>> first = {std::size_t{99}, std::nullopt};
  finder.find_first(data, first);
  EXPECT_EQ(first[0], std::optional<std::size_t>(99));
  EXPECT_EQ(first[1], std::optional<std::size_t>(2));
  finder.drop(1);
  EXPECT_FALSE(finder.searching());
}

// Every position find_anchors (or find_anchors_even) reports, from `from` on.
std::vector<std::size_t> enumerate(const anchor_set& set, const std::vector<std::uint8_t>& data, std::size_t from,
                                   anchor_kernel kernel, bool even) {
  std::vector<std::size_t> out;
  for (;;) {
    const anchor_hits hits = even ? find_anchors_even(set, data, from, kernel) : find_anchors(set, data, from, kernel);
    if (hits.bits == 0) return out;
    for (std::uint64_t bits = hits.bits; bits != 0; bits &= bits - 1)
      out.push_back(hits.base + static_cast<std::size_t>(__builtin_ctzll(bits)));
    from = hits.next;
  }
}

TEST(AnchorSearch, KernelsReportExactlyThePairsTheBucketsAdmit) {
  std::mt19937 random(99);
  const std::uint8_t masks[] = {0xFF, 0xFF, 0xF0, 0x0F, 0x00};
  for (int round = 0; round < 200; ++round) {
    std::array<std::uint8_t, 8> coarse{};
    for (auto& c : coarse) c = static_cast<std::uint8_t>(random() % 4);
    anchor_set set(coarse);
    std::vector<std::uint8_t> alphabet;
    const int anchors = 1 + static_cast<int>(random() % 12);
    for (int a = 0; a < anchors; ++a) {
      const auto v0 = static_cast<std::uint8_t>(random());
      const auto v1 = static_cast<std::uint8_t>(random());
      const std::uint8_t m0 = masks[random() % 5];
      const std::uint8_t m1 = masks[random() % 4];  // never two free bytes
      set.add(static_cast<int>(random() % 8), v0 & m0, m0, v1 & m1, m1);
      alphabet.push_back(v0);
      alphabet.push_back(v1);
    }
    const std::size_t size = random() % 260;
    std::vector<std::uint8_t> data(size);
    for (auto& b : data) b = random() % 2 ? alphabet[random() % alphabet.size()] : static_cast<std::uint8_t>(random());
    for (bool even : {false, true})
      for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{31}, std::size_t{64}, size / 2}) {
        std::vector<std::size_t> expected;
        for (std::size_t p = from + (even ? from % 2 : 0); p + 1 < size; p += even ? 2 : 1)
          if (set.buckets_at(data.data() + p) != 0) expected.push_back(p);
        for (anchor_kernel kernel : kernels())
          ASSERT_EQ(enumerate(set, data, from, kernel, even), expected)
              << "round " << round << " size " << size << " from " << from << " even " << even << " kernel "
              << static_cast<int>(kernel);
      }
  }
}

TEST(DeepScan, AgreesWithTheBlockScanAcrossChunkBorders) {
  // Random files, a pattern of the list planted across a chunk border at
  // every shift, chunk sizes around the vector widths and a page.
  std::mt19937 random(4711);
  for (const container_check* check : container_checks())
    for (std::size_t chunk : {std::size_t{33}, std::size_t{64}, std::size_t{4096}})
      for (int round = 0; round < 12; ++round) {
        std::vector<std::uint8_t> bytes(chunk * 3 + random() % 700);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        const auto& hex = check->patterns[random() % check->patterns.size()];
        const auto piece = bytes_of(hex, static_cast<int>(random() % 2), random);
        const std::size_t border = chunk * (1 + random() % 2);
        const std::size_t at = border - std::min(border, random() % (piece.size() + 1));
        std::copy(piece.begin(), piece.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        testing::memory_file file(bytes);
        testing::recording_view view;
        EXPECT_EQ(ScanFileForPatterns(file, view, check->patterns, chunk).index,
                  testing::reference_scan(bytes, check->patterns).index)
            << check->name << " chunk " << chunk << " at " << at;
      }
}

}  // namespace
}  // namespace rekuper
