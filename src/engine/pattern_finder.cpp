#include "pattern_finder.hpp"

#include <algorithm>
#include <bit>

namespace rekuper {

namespace {

constexpr std::size_t rebuild_room = 4096;

}  // namespace

pattern_finder::pattern_finder(std::span<const nibble_pattern> patterns, anchor_kernel kernel)
    : plan_(cached_plan(patterns)), patterns_(patterns), kernel_(kernel), wanted_(plan_->matchable) {}

void pattern_finder::drop(std::size_t index) {
  if (index < wanted_.size()) wanted_[index] = false;
}

bool pattern_finder::searching() const {
  return std::find(wanted_.begin(), wanted_.end(), true) != wanted_.end();
}

anchor_set pattern_finder::anchors_of(const std::vector<std::size_t>& live) const {
  anchor_set set(plan_->coarse);
  for (std::size_t g = 0; g < plan_->groups.size(); ++g)
    if (live[g] > 0) {
      const anchor_group& group = plan_->groups[g];
      const anchor_pair& a = group.pair;
      set.add(group.bucket, a.value0, a.mask0, a.value1, a.mask1);
    }
  return set;
}

void pattern_finder::find_first(std::span<const std::uint8_t> data,
                                std::span<std::optional<std::size_t>> first) const {
  std::vector<bool> wanted = wanted_;
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (wanted[i]) first[i].reset();
  for (std::size_t i : plan_->single_bytes)
    if (wanted[i]) {
      first[i] = patterns_[i].find_first(data);
      wanted[i] = false;
    }

  const std::vector<anchor_group>& groups = plan_->groups;
  std::vector<std::size_t> live(groups.size(), 0);  // members still looked for, per group
  bool all_live = true;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const anchor_member& m : groups[g].members) live[g] += wanted[m.pattern] ? 1 : 0;
    all_live &= live[g] == groups[g].members.size();
  }
  anchor_set set = all_live ? plan_->all_anchors : anchors_of(live);
  if (set.empty()) return;

  const std::size_t size = data.size();
  std::vector<std::size_t> found_here;
  std::size_t from = 0;
  for (;;) {
    const anchor_hits hits =
        plan_->stride == 1 ? find_anchors(set, data, from, kernel_) : find_anchors_even(set, data, from, kernel_);
    if (hits.bits == 0) return;
    from = hits.next;
    for (std::uint64_t bits = hits.bits; bits != 0; bits &= bits - 1) {
      const std::size_t p = hits.base + static_cast<std::size_t>(std::countr_zero(bits));
      if (!plan_->has_pair(data.data() + p)) continue;
      unsigned buckets = set.buckets_at(data.data() + p);
      found_here.clear();
      for (; buckets != 0; buckets &= buckets - 1)
        for (std::size_t g : plan_->in_bucket[static_cast<std::size_t>(std::countr_zero(buckets))]) {
          const anchor_pair& a = groups[g].pair;
          if (live[g] == 0 || (data[p] & a.mask0) != a.value0 || (data[p + 1] & a.mask1) != a.value1) continue;
          for (const anchor_member& m : groups[g].members) {
            if (!wanted[m.pattern] || p < m.offset) continue;
            const std::size_t start = p - m.offset;
            const nibble_pattern& pattern = patterns_[m.pattern];
            if (size - start < pattern.byte_count() || !pattern.matches_at(data.data() + start)) continue;
            // Two anchors of one pattern may both stand here; the earlier start counts.
            if (!first[m.pattern] || start < *first[m.pattern]) first[m.pattern] = start;
            found_here.push_back(m.pattern);
          }
        }
      if (found_here.empty()) continue;
      bool group_done = false;
      for (std::size_t i : found_here) {
        if (!wanted[i]) continue;
        wanted[i] = false;
        for (std::size_t g : plan_->groups_of[i]) group_done |= --live[g] == 0;
      }
      if (std::none_of(wanted.begin(), wanted.end(), [](bool w) { return w; })) return;
      // An anchor without patterns only costs checks that fail; where much
      // is left to search, search on without it.
      if (!group_done || size - p < rebuild_room) continue;
      set = anchors_of(live);
      from = p + 1;
      break;
    }
  }
}

}  // namespace rekuper
