#include "join_matcher.hpp"

#include <algorithm>
#include <set>

#include "join_proofs.hpp"
#include "join_source.hpp"

namespace rekuper::whole {
namespace {

using sequence = std::vector<std::size_t>;

// The sequences of pieces that could continue one head.
class head_search {
 public:
  head_search(const join_proof& proof, std::size_t head, byte_source& source, const std::vector<byte_source*>& pieces,
              const join_limits& limits, const join_watch& watch)
      : proof_(proof), head_(head), source_(source), pieces_(pieces), limits_(limits), watch_(watch) {}

  void run() {
    sequence start;
    extend(start);
  }

  std::vector<sequence> passing;     // the file closes, every check held
  std::vector<sequence> unprovable;  // the file closes, but a seam stays unchecked
  bool too_many = false;             // more candidates at one step than allowed

 private:
  join_verdict trial(const sequence& chosen, std::size_t next, bool screen) {
    std::vector<byte_source*> parts{&source_};
    for (std::size_t i : chosen) parts.push_back(pieces_[i]);
    window_source screened(*pieces_[next], 0, limits_.screened_bytes);
    parts.push_back(screen ? static_cast<byte_source*>(&screened) : pieces_[next]);
    joined_source candidate(std::move(parts));
    const join_verdict verdict = prove(proof_, candidate);
    if (watch_) watch_({head_, chosen, next, screen, verdict});
    return verdict;
  }

  void extend(sequence& chosen) {
    std::vector<std::size_t> going_on;
    // The head, the chosen pieces and one more make the parts tried so far.
    const bool last_step = chosen.size() + 2 >= limits_.parts_per_file;
    for (std::size_t next = 0; next < pieces_.size(); ++next) {
      if (std::find(chosen.begin(), chosen.end(), next) != chosen.end()) continue;
      // A wrong piece is mostly turned away by its first bytes.
      if (pieces_[next]->size() > limits_.screened_bytes && trial(chosen, next, true) == join_verdict::fails) continue;
      sequence longer = chosen;
      longer.push_back(next);
      switch (trial(chosen, next, false)) {
        case join_verdict::passes:
          passing.push_back(std::move(longer));
          break;
        case join_verdict::cannot_prove:
          unprovable.push_back(std::move(longer));
          break;
        case join_verdict::goes_on:
          going_on.push_back(next);
          // Once more go on than a step allows, the head is not joined:
          // the pieces not yet tried cannot change that.
          if (!last_step && going_on.size() > limits_.candidates_per_step) {
            too_many = true;
            return;
          }
          break;
        case join_verdict::fails:
          break;
      }
    }
    if (going_on.empty() || last_step) return;
    for (std::size_t next : going_on) {
      chosen.push_back(next);
      extend(chosen);
      chosen.pop_back();
      if (too_many) return;
    }
  }

  const join_proof& proof_;
  std::size_t head_;
  byte_source& source_;
  const std::vector<byte_source*>& pieces_;
  const join_limits& limits_;
  const join_watch& watch_;
};

// The pieces that not every sequence holds: where the candidates differ.
sequence contested(const std::vector<sequence>& candidates) {
  std::set<std::size_t> all, shared;
  for (const sequence& s : candidates) all.insert(s.begin(), s.end());
  for (std::size_t piece : all)
    if (std::all_of(candidates.begin(), candidates.end(),
                    [&](const sequence& s) { return std::find(s.begin(), s.end(), piece) != s.end(); }))
      shared.insert(piece);
  sequence differing;
  std::set_difference(all.begin(), all.end(), shared.begin(), shared.end(), std::back_inserter(differing));
  return differing;
}

}  // namespace

std::vector<join_outcome> match_pieces(const std::vector<join_head>& heads, const std::vector<byte_source*>& pieces,
                                       const join_limits& limits, const join_watch& watch) {
  std::vector<join_outcome> outcomes(heads.size());
  std::vector<std::set<std::size_t>> claimed_by(pieces.size());  // the heads a piece passes for
  for (std::size_t h = 0; h < heads.size(); ++h) {
    const join_proof* proof = join_proof_for(heads[h].extension);
    if (proof == nullptr || heads[h].source == nullptr) continue;
    head_search search(*proof, h, *heads[h].source, pieces, limits, watch);
    search.run();
    if (search.too_many) continue;
    std::vector<sequence> candidates = search.passing;
    candidates.insert(candidates.end(), search.unprovable.begin(), search.unprovable.end());
    // Only a proven sequence lays claim to its pieces: one that merely
    // closes (a movie box's media data of the right length, whatever bytes
    // fill it) would otherwise take pieces from every head it meets.
    for (const sequence& s : search.passing)
      for (std::size_t piece : s) claimed_by[piece].insert(h);
    if (search.passing.size() == 1 && search.unprovable.empty()) {
      outcomes[h] = {join_result::joined, search.passing.front()};
    } else if (candidates.size() > 1) {
      outcomes[h] = {join_result::several, contested(candidates)};
    }
  }
  // A piece that passes for two heads joins neither.
  for (join_outcome& outcome : outcomes) {
    if (outcome.result != join_result::joined) continue;
    sequence shared;
    for (std::size_t piece : outcome.pieces)
      if (claimed_by[piece].size() > 1) shared.push_back(piece);
    if (!shared.empty()) outcome = {join_result::several, std::move(shared)};
  }
  return outcomes;
}

}  // namespace rekuper::whole
