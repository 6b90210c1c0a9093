#pragma once
// An examined entry's part in a join: a head (joined, contested, or with no
// sure continuation) or a piece that went into a head's file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chain_verdict.hpp"
#include "join_matcher.hpp"

namespace rekuper {

struct entry_join {
  bool is_piece = false;
  // A head: what the match found, and the entries of its pieces (joined,
  // in order; or the contested ones).
  whole::join_result result = whole::join_result::no_sure_join;
  std::vector<std::size_t> pieces;
  std::vector<std::string> piece_names;  // as the log shows them
  // A joined head: the joined file's output (from 0, its slack after it)
  // and verdict, the size of head and pieces together, and whether a move
  // may remove them once it is written: the proof rests on checksums or
  // offsets, and every byte of them lies in the output or its slack.
  whole::chain_part output;
  std::uint64_t joined_size = 0;
  bool sources_may_go = false;
  bool sources_stay = false;  // a move of a join that keeps its sources, told in its line
  // A piece: its head's entry.
  std::size_t head = 0;

  bool joined() const { return !is_piece && result == whole::join_result::joined; }
};

}  // namespace rekuper
