#pragma once
// The proofs that a head and pieces belong to one file, by the file's own
// checksums and offsets: a wrong candidate passes only by chance, about 1
// in 2^32 for each CRC-32 across a seam, and where a checksum is shorter
// (FLAC's CRC-16) only together with an offset it must land on. A proof
// never leans on a decoder that tolerates faults.

#include <cstdint>
#include <string_view>

#include "join_source.hpp"
#include "validators.hpp"

namespace rekuper::whole {

enum class join_verdict {
  passes,        // the joined file closes, and every check across the seams held
  goes_on,       // nothing contradicts the join so far, but the file runs on past the last piece
  fails,         // a check broke: this is not the file's continuation
  cannot_prove,  // the format leaves a seam unchecked (a method without a checksum we can recompute)
};

// A proof: the format's validator walks the joined file (every checksum and
// offset it checks holds across the seams too), then, where the walk leaves
// a seam unchecked, a check of its own (a ZIP member's CRC-32). Where the
// file runs on past the last piece, a strict decode of what is held may
// still turn a wrong piece away (it never proves a right one).
struct join_proof {
  validate_fn walk;
  join_verdict (*seams)(joined_source& candidate, std::uint64_t end);  // none where the walk checks every seam
  // goes_on or fails; none where nothing more can be told. Asked too where
  // the walk cannot judge the file, to turn a wrong piece away.
  join_verdict (*so_far)(joined_source& candidate);
  // Whether a passing join rests on checksums or offsets that hold across
  // every seam, so that a move may remove its head and pieces once the
  // joined file is written; any other join is a copy and its sources stay.
  bool sources_may_go = false;
  // Where the walk can go faster over a head already judged on its own: the
  // walk of the joined file, in place of `walk`.
  file_end (*joined_walk)(joined_source& candidate) = nullptr;
};

// The proof for files of this extension, or none where no proof is sure
// enough to join them.
const join_proof* join_proof_for(std::string_view extension);

join_verdict prove(const join_proof& proof, joined_source& candidate);

}  // namespace rekuper::whole
