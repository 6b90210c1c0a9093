#pragma once
// The pages of an Ogg file across the seams of a joined file: every seam
// must lie inside a page, whose CRC-32 then holds only for the right piece
// (a wrong one passes 1 in 2^32). The walk of the file checks the rest:
// each stream's pages numbered in order, to each stream's last page.
//
// A seam where one page ends and the next begins proves nothing: a piece of
// another file whose stream has the same serial number (encoders that
// number their streams from a fixed value) and the next page number follows
// as well as the right one does.

#include "join_proofs.hpp"

namespace rekuper::whole {

// passes when every seam lies inside a page; cannot_prove where one stands
// where a page begins; fails where a page across a seam breaks its CRC or a
// seam stands where no page begins.
join_verdict ogg_pages_across_seams(joined_source& candidate, std::uint64_t end);

// fails as ogg_pages_across_seams does, as far as the pages held go;
// goes_on otherwise.
join_verdict ogg_pages_so_far(joined_source& candidate);

}  // namespace rekuper::whole
