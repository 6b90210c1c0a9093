#pragma once
// Which pieces continue which heads. Every head is tried with every piece
// first; a file of several pieces is chosen as a sequence, step by step, and
// proven over the whole sequence. A join is accepted only when it is the one
// passing sequence for its head and none of its pieces passes for another
// head.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "join_proofs.hpp"

namespace rekuper::whole {

struct join_head {
  std::string extension;  // as the identification gave it: ".png"
  byte_source* source;    // the head as saved; its validator judged it cut off
};

enum class join_result {
  joined,        // `pieces` are the file's continuation, in order
  several,       // more than one continuation passes: `pieces` are the contested ones, none joined
  no_sure_join,  // no continuation passes, or the format has no proof
};

struct join_outcome {
  join_result result = join_result::no_sure_join;
  std::vector<std::size_t> pieces;  // indexes into the pieces given to match_pieces
};

struct join_limits {
  std::size_t parts_per_file = 4;       // the head and its pieces: a file of more is not joined
  std::size_t candidates_per_step = 3;  // more pieces that go on from one step: no join
  std::uint64_t screened_bytes = 64 * 1024;  // of a piece, read to turn a wrong one away
};

// One trial, as a watcher is told of it once it is decided: the head, the
// pieces already chosen after it, and the piece tried next (only its first
// screened_bytes where `screened`).
struct join_trial {
  std::size_t head;
  std::span<const std::size_t> chosen;
  std::size_t tried;
  bool screened;
  join_verdict verdict;
};
using join_watch = std::function<void(const join_trial&)>;

// One outcome per head, in the order given. Pieces are the entries of
// folders with the heads' cluster size that are neither a head nor complete.
// `watch`, where given, is told of every trial.
std::vector<join_outcome> match_pieces(const std::vector<join_head>& heads, const std::vector<byte_source*>& pieces,
                                       const join_limits& limits = {}, const join_watch& watch = {});

}  // namespace rekuper::whole
