#pragma once
// The proof that pieces continue an ISO base media head (MP4, QuickTime,
// 3GP): the box walk over the joined file lands on every top-level box,
// the movie box included wherever it lies, and every sample that the
// movie box places in a piece is framed as its track's coding frames it:
// H.264 and H.265 NAL units whose lengths add up to the sample's size, an
// MPEG audio frame of the sample's size. A track of another coding (AAC,
// JPEG, text) has no framing to check: its samples prove nothing.

#include "join_proofs.hpp"

namespace rekuper::whole {

// passes when every sample in the pieces is framed and every piece holds
// enough of such evidence (a landed box header, framed samples) that a
// wrong piece would pass by chance at most about once in 4,000 times;
// fails where a sample is not framed or lies past the end; cannot_prove
// where a piece holds too little evidence or the tables cannot be read.
join_verdict mp4_samples_framed(joined_source& candidate, std::uint64_t end);

// While the file runs on: the samples held so far must be framed (fails),
// else goes_on.
join_verdict mp4_samples_so_far(joined_source& candidate);

}  // namespace rekuper::whole
