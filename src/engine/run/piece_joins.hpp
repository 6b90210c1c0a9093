#pragma once
// Which examined entries of a run are joined: the heads (files cut off
// whose format has a proof) and the pieces (entries of no structure of
// their own from their first byte, not complete), matched among the
// entries of folders with the same cluster size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "join_matcher.hpp"

namespace rekuper {

struct join_candidate {
  std::size_t entry = 0;  // its place among the run's entries
  std::uint64_t cluster_size = 0;
  whole::byte_source* source = nullptr;
  std::string extension;  // a head's, with its dot; empty for a piece
};

struct found_join {
  std::size_t head = 0;  // the head's entry
  whole::join_result result = whole::join_result::no_sure_join;
  std::vector<std::size_t> pieces;  // entries: joined in order, or the contested ones
};

// One answer per head, in the order given; a head and a piece of different
// cluster sizes are never tried together.
std::vector<found_join> find_joins(const std::vector<join_candidate>& heads, const std::vector<join_candidate>& pieces,
                                   const whole::join_limits& limits = {});

}  // namespace rekuper
