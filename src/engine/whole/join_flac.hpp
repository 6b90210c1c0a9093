#pragma once
// The frames of a FLAC file across the seams of a joined file. The walk has
// found each frame's end where the next frame's header (its CRC-8 right,
// numbered next) follows bytes whose CRC-16 is 0; a frame across a seam must
// also end there by the coding of its own subframes. A wrong piece passes
// that only where its CRC-16 comes out 0 by chance (1 in 65,536) and a
// header stands exactly where the subframes end (about 1 in a frame's
// length), far below 1 in 1,000 over thousands of candidates.
//
// Where nothing runs across a seam it proves nothing, and the join is not
// proven: a seam among the metadata blocks (a cover picture that another
// file of the same album holds too), a frame that begins right at a seam
// (its header alone is 1 in 256), a seam in the last frame (its CRC-16
// alone).

#include "join_proofs.hpp"

namespace rekuper::whole {

// `end` is where the walk closed the file at the stream's sample count.
join_verdict flac_frames_across_seams(joined_source& candidate, std::uint64_t end);

}  // namespace rekuper::whole
