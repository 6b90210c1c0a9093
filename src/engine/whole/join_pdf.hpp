#pragma once
// The cross-reference offsets of a PDF file across the seams of a joined
// file: from the `startxref` before the last `%%EOF`, every section of the
// chain of revisions (each table's /Prev), every object in use must begin
// at its offset with its own number and generation (`12 0 obj`). A piece
// is proven when an object named so begins in it, or the entries that name
// them stand in it: a wrong piece holds `N G obj` at the very byte only by
// chance. So is a piece inside a deflated stream that closes whole with its
// Adler-32 (the streams across the seams are checked as while the file runs
// on). A piece that neither proves (one inside a stream of another
// filter, or a file whose objects all lie in the head) is not. A cross-reference
// stream is read entry by entry as a table is (deflated, its PNG row
// predictors undone); its object streams are taken as objects, the objects
// inside them unchecked.

#include "join_proofs.hpp"

namespace rekuper::whole {

// `end` is where the walk closed the file (after its last `%%EOF`).
// passes when every offset lands and every piece is proven; fails where an
// offset lands elsewhere; cannot_prove where a piece is not proven or a
// section cannot be read entry by entry.
join_verdict pdf_offsets_across_seams(joined_source& candidate, std::uint64_t end);

}  // namespace rekuper::whole
