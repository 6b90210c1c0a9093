#pragma once
// The entries of a report kept for a report file of a huge run: each one
// packed into a few bytes beside its texts (which of its fields are there,
// numbers of variable length, texts by their length), in blocks of 1 MiB
// that never move once filled, so that a run over a million entries holds
// tens of bytes per entry instead of hundreds. An entry comes back whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rekuper {

struct report_entry;  // run_report.hpp

class packed_entries {
 public:
  void add(const report_entry& entry);
  std::size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  void clear();

  // The entry at `index` (below size()), unpacked into `into`.
  void get(std::size_t index, report_entry& into) const;
  report_entry operator[](std::size_t index) const;

 private:
  static constexpr std::size_t block_size = std::size_t{1} << 20;
  std::vector<std::string> blocks_;
  std::vector<std::uint64_t> starts_;  // by entry: its block (high 32 bits) and offset in it
  std::string packing_;                // the entry being packed
};

}  // namespace rekuper
