#include "join_flac.hpp"

#include <algorithm>
#include <array>

#include "byte_reader.hpp"
#include "flac_frame.hpp"

namespace rekuper::whole {

join_verdict flac_frames_across_seams(joined_source& candidate, std::uint64_t end) {
  const auto starts = candidate.starts();
  byte_reader in(candidate);
  const flac_metadata metadata = read_flac_metadata(in);
  if (metadata.result != flac_metadata::outcome::ok) return join_verdict::cannot_prove;
  const flac_stream_info& stream = metadata.stream;
  std::size_t seam = 1;  // the first seam not yet crossed
  std::uint64_t samples = 0, frames = 0;
  for (std::uint64_t at = metadata.first_frame; seam < starts.size();) {
    if (starts[seam] <= at || at >= end) return join_verdict::cannot_prove;
    std::array<std::uint8_t, flac_most_header> head{};
    const std::size_t held = static_cast<std::size_t>(std::min<std::uint64_t>(head.size(), end - at));
    if (!in.read(at, std::span<std::uint8_t>(head).first(held))) return join_verdict::cannot_prove;
    const auto header = flac_frame_header_at(std::span<const std::uint8_t>(head).first(held), stream);
    if (!header) return join_verdict::cannot_prove;
    const std::uint64_t next_samples = samples + header->block_size;
    const std::uint64_t next_number = header->variable_blocks ? next_samples : frames + 1;
    const bool last = stream.total_samples != 0 && next_samples >= stream.total_samples;
    const auto next = last ? std::nullopt : flac_next_frame(in, at, *header, stream, next_number);
    if (!next || *next > end) return join_verdict::cannot_prove;
    if (starts[seam] < *next) {
      std::uint64_t coded_end = 0;
      if (flac_frame_end(in, at, *header, coded_end) != subframes_read::ok || coded_end != *next)
        return join_verdict::fails;
      while (seam < starts.size() && starts[seam] < *next) ++seam;
    }
    at = *next;
    samples = next_samples;
    ++frames;
  }
  return join_verdict::passes;
}

}  // namespace rekuper::whole
