#pragma once
// The streams that run across the seams of a joined PDF file, as far as
// the file is held: their deflated data must go on decoding and close with
// its Adler-32 right before `endstream`, and where a /Length is written out,
// `endstream` must stand right after it. A screen that turns wrong pieces
// away before the cross-reference offsets at the file's end can be
// checked, and a check of what the offsets leave open.

#include "join_proofs.hpp"

namespace rekuper::whole {

// fails where a stream across a seam breaks; goes_on otherwise.
join_verdict pdf_stream_so_far(joined_source& candidate);

}  // namespace rekuper::whole
