#pragma once
// The proof that pieces continue an MP3 head: the frames chain from the
// head across every seam, and the chain closes where the counts of the
// head's Xing, Info or VBRI frame say, in frames and in bytes.

#include "join_proofs.hpp"

namespace rekuper::whole {

// passes when the chain holds exactly the counted frames and bytes and
// reaches into the last piece; fails where it holds others; cannot_prove
// where the first frame counts neither frames nor bytes (without them a
// frame boundary at the seam is all that ties a piece to the head).
join_verdict mp3_counts_match(joined_source& candidate, std::uint64_t end);

}  // namespace rekuper::whole
