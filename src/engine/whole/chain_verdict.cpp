#include "chain_verdict.hpp"

#include <algorithm>
#include <optional>

#include "further_file.hpp"
#include "slack_rule.hpp"

namespace rekuper::whole {

namespace {

// A validator's answer as a verdict, before what follows the end is known.
// A complete end outside the stretch walked is not believed. A walk that
// merely ran out at the stretch's last byte proves no end where the
// stretch ends on a cluster boundary of a lost chain: the file may go on
// in clusters the chain lost.
judged_file judged_from(const file_end& end, std::uint64_t size, std::uint64_t cluster_size) {
  switch (end.state) {
    case end_state::complete:
      if (end.end == 0 || end.end > size) return {verdict::uncertain, 0, "Ende außerhalb der Datei", 0};
      if (end.proof == end_proof::held_end && end.end == size && cluster_size > 0)
        return {verdict::truncated, 0, {}, 0};
      return {verdict::complete, end.end, {}, 0};
    case end_state::truncated:
      return {verdict::truncated, 0, {}, 0};
    case end_state::damaged:
      return {verdict::damaged, 0, end.reason, end.at};
    case end_state::uncertain:
      return {verdict::uncertain, 0, end.reason, 0};
  }
  return {verdict::uncertain, 0, {}, 0};
}

std::uint64_t next_boundary(std::uint64_t offset, std::uint64_t cluster_size) {
  return (offset + cluster_size - 1) / cluster_size * cluster_size;
}

// A chain that holds further files, split into its outputs.
class chain_split {
 public:
  chain_split(byte_source& chain, std::uint64_t cluster_size, chain_verdict& verdict)
      : chain_(chain), cluster_size_(cluster_size), parts_(verdict.parts) {}

  // After the file that ends at `end` (proven as `proof`) and up to `stop`
  // (the next file's offset or the chain's end): the slack of that file's
  // last cluster where the rule says so, the rest as bytes of no known type.
  void close_gap(std::uint64_t end, end_proof proof, std::uint64_t stop) {
    const std::uint64_t boundary = std::min(next_boundary(end, cluster_size_), stop);
    if (boundary > end && is_slack(chain_, end, boundary, proof, cluster_size_)) {
      parts_.back().slack = boundary - end;
      parts_.back().judged.state = verdict::trimmed;
      end = boundary;
    }
    if (stop > end) parts_.push_back({part_kind::rest, end, stop - end, 0, {}, {}});
  }

  // A further file; it runs to the chain's end unless its own end is found.
  void add_file(const further_file& found) {
    const std::uint64_t window = chain_.size() - found.offset;
    chain_part part{
        part_kind::file, found.offset, window, 0, found.row->extension, judged_from(found.end, window, cluster_size_)};
    if (has_end(part.judged.state)) part.length = part.judged.end;
    parts_.push_back(part);
  }

 private:
  byte_source& chain_;
  std::uint64_t cluster_size_;
  std::vector<chain_part>& parts_;
};

}  // namespace

chain_verdict judge_chain(byte_source& chain, std::string_view extension, const validator_row* row,
                          std::uint64_t cluster_size, std::span<const validator_row> table) {
  const std::uint64_t size = chain.size();
  chain_verdict verdict;
  verdict.parts.push_back({part_kind::file, 0, size, 0, extension, {}});
  if (row == nullptr) return verdict;
  const file_end first_end = row->validate(chain);
  chain_part& first = verdict.parts.front();
  first.judged = judged_from(first_end, size, cluster_size);
  if (!has_end(first.judged.state)) return verdict;
  const std::uint64_t end = first.judged.end;
  if (end == size) return verdict;
  if (is_slack(chain, end, size, first_end.proof, cluster_size)) {
    first.length = end;
    first.slack = size - end;
    first.judged.state = verdict::trimmed;
    return verdict;
  }
  search_budget budget(size);
  std::optional<further_file> next = find_further_file(chain, end, cluster_size, table, budget);
  if (!next) {
    first.judged.state = verdict::trailing_data;
    return verdict;
  }

  first.length = end;
  chain_split split(chain, cluster_size, verdict);
  std::uint64_t from = end;
  end_proof proof = first_end.proof;
  while (true) {
    split.close_gap(from, proof, next ? next->offset : size);
    if (!next) break;
    split.add_file(*next);
    const chain_part& added = verdict.parts.back();
    if (!has_end(added.judged.state)) break;  // it runs to the chain's end
    from = added.offset + added.length;
    proof = next->end.proof;
    if (from == size) break;
    next = find_further_file(chain, from, cluster_size, table, budget);
  }
  return verdict;
}

std::string_view verdict_name(verdict state) {
  switch (state) {
    case verdict::complete:
      return "complete";
    case verdict::trimmed:
      return "trimmed";
    case verdict::trailing_data:
      return "trailing_data";
    case verdict::truncated:
      return "truncated";
    case verdict::damaged:
      return "damaged";
    case verdict::uncertain:
      return "uncertain";
    case verdict::unchecked:
      return "unchecked";
  }
  return "unchecked";
}

std::span<const validator_row> every_validator() {
  static const std::vector<validator_row> rows = [] {
    std::vector<validator_row> all;
    for_each_validator([&](const validator_row& row) { all.push_back(row); });
    return all;
  }();
  return rows;
}

}  // namespace rekuper::whole
