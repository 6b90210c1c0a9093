#include "slack_rule.hpp"

#include <algorithm>
#include <array>

#include "tar_end.hpp"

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
  if (!std::all_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count),
                   [](std::uint8_t b) { return b == 0; }))
    return false;
  // tar pads each member with zeros to its 512-byte block just as a driver
  // zeroes a file's last sector: a member's header on the next sector shows
  // a file inside an archive (a piece of one), whose next member follows.
  const std::uint64_t next_sector = (end + sector_size - 1) / sector_size * sector_size;
  std::array<std::uint8_t, sector_size> next{};
  if (next_sector + sector_size <= stop && source.read(next_sector, next) && is_tar_header(next)) return false;
  return true;
}

}  // namespace rekuper::whole
