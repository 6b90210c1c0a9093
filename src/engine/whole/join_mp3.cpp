#include "join_mp3.hpp"

#include "mp3_end.hpp"

namespace rekuper::whole {

join_verdict mp3_counts_match(joined_source& candidate, std::uint64_t) {
  const mp3_walk walk = walk_mp3(candidate);
  if (walk.end.state != end_state::complete) return join_verdict::fails;
  const stream_counts& counts = walk.counts;
  if (!counts.frames || !counts.bytes) return join_verdict::cannot_prove;
  // Writers count the frame that holds the counts, or leave it out.
  const bool frames_match = walk.frames == *counts.frames || walk.frames == std::uint64_t{*counts.frames} + 1;
  const bool bytes_match = walk.chain_end - walk.first_frame == *counts.bytes;
  if (!frames_match || !bytes_match) return join_verdict::fails;
  const auto starts = candidate.starts();
  return walk.chain_end > starts.back() ? join_verdict::passes : join_verdict::fails;
}

}  // namespace rekuper::whole
