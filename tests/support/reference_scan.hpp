#pragma once
// The block scan exactly as it is defined, kept as the reference for the
// engine's fast scan: 256-byte reads, the hex text of each, a substring
// search per pattern, then a step back of L + 1 bytes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hex.hpp"

namespace rekuper::testing {

struct reference_outcome {
  int index = -1;
  std::vector<std::int64_t> block_starts;  // where every block read began
};

// bytes: the whole file.
inline reference_outcome reference_scan(std::span<const std::uint8_t> bytes,
                                        std::span<const std::string_view> patterns) {
  std::size_t longest = 0;
  for (auto p : patterns)
    if (p.size() > longest) longest = p.size();
  reference_outcome outcome;
  std::int64_t position = 0;
  const auto size = static_cast<std::int64_t>(bytes.size());
  std::uint8_t block[256];
  while (position >= 0) {
    outcome.block_starts.push_back(position);
    std::int64_t n = 0;
    while (n < 256 && position + n < size) {
      block[n] = bytes[static_cast<std::size_t>(position + n)];
      ++n;
    }
    const std::string text = rekuper::BufferToHex(std::span<const std::uint8_t>(block, 256), n - 1);
    for (std::size_t i = 0; i < patterns.size(); ++i)
      if (!patterns[i].empty() && text.find(patterns[i]) != std::string::npos) {
        outcome.index = static_cast<int>(i);
        return outcome;
      }
    if (n < 256) return outcome;
    position = position + n - static_cast<std::int64_t>(longest + 1);
  }
  return outcome;
}

}  // namespace rekuper::testing
