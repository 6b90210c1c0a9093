#include "slack_rule.hpp"

#include <algorithm>
#include <array>

namespace rekuper::whole {

bool is_slack(byte_source& source, std::uint64_t end, std::uint64_t stop, end_proof proof, std::uint64_t cluster_size) {
  if (cluster_size == 0 || stop <= end || stop - end >= cluster_size || stop > source.size()) return false;
  const std::uint64_t in_sector = end % sector_size;
  std::uint64_t zeros_to = end + (in_sector == 0 ? 0 : sector_size - in_sector);
  if (proof != end_proof::length) {
    if (in_sector == 0) return false;
    zeros_to = std::max(zeros_to, end + zeros_after_marker);
  }
  if (zeros_to > stop) return false;
  std::array<std::uint8_t, sector_size + zeros_after_marker> bytes{};
  const auto count = static_cast<std::size_t>(zeros_to - end);
  if (!source.read(end, std::span<std::uint8_t>(bytes).first(count))) return false;
  return std::all_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count),
                     [](std::uint8_t b) { return b == 0; });
}

}  // namespace rekuper::whole
