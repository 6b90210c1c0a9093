#pragma once
// The streams that run across the seams of a joined PDF file, as far as
// the file is held: their deflated data must go on decoding and close with
// its Adler-32 right before `endstream`, and where a /Length is written out,
// `endstream` must stand right after it. A screen that turns wrong pieces
// away before the cross-reference offsets at the file's end can be
// checked, and a proof, by the Adler-32 (a wrong piece passes 1 in 2^32),
// of a piece that lies inside such a stream.

#include <vector>

#include "join_proofs.hpp"

namespace rekuper::whole {

// fails where a stream across a seam breaks; goes_on otherwise. Where a
// deflated stream closes whole with its Adler-32, the parts that hold its
// data are marked in `checked` (one flag a part, the head first), if given.
join_verdict pdf_streams_across_seams(joined_source& candidate, std::vector<bool>* checked);

// As pdf_streams_across_seams, marking nothing.
join_verdict pdf_stream_so_far(joined_source& candidate);

}  // namespace rekuper::whole
