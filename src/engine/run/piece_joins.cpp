#include "piece_joins.hpp"

#include <map>

namespace rekuper {

std::vector<found_join> find_joins(const std::vector<join_candidate>& heads, const std::vector<join_candidate>& pieces,
                                   const whole::join_limits& limits) {
  std::vector<found_join> found(heads.size());
  std::map<std::uint64_t, std::vector<std::size_t>> heads_by_size, pieces_by_size;
  for (std::size_t i = 0; i < heads.size(); ++i) {
    found[i].head = heads[i].entry;
    heads_by_size[heads[i].cluster_size].push_back(i);
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) pieces_by_size[pieces[i].cluster_size].push_back(i);
  for (const auto& [cluster_size, group] : heads_by_size) {
    std::vector<whole::join_head> group_heads;
    for (std::size_t i : group) group_heads.push_back({heads[i].extension, heads[i].source});
    std::vector<whole::byte_source*> group_pieces;
    const std::vector<std::size_t>& same_size = pieces_by_size[cluster_size];
    for (std::size_t i : same_size) group_pieces.push_back(pieces[i].source);
    const std::vector<whole::join_outcome> outcomes = whole::match_pieces(group_heads, group_pieces, limits);
    for (std::size_t h = 0; h < group.size(); ++h) {
      found_join& answer = found[group[h]];
      answer.result = outcomes[h].result;
      for (std::size_t piece : outcomes[h].pieces) answer.pieces.push_back(pieces[same_size[piece]].entry);
    }
  }
  return found;
}

}  // namespace rekuper
