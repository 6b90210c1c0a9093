#include "deep_scan.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hex.hpp"
#include "nibble_pattern.hpp"
#include "pattern_finder.hpp"

namespace rekuper {

namespace {

constexpr std::int64_t block_digits = 2 * static_cast<std::int64_t>(block_size);

// One pattern of the list: its first occurrence in the file, in hex digits.
// The finder looks for it at both digit alignments, as the variants 2i
// (even) and 2i + 1 (odd).
struct searched_pattern {
  std::size_t digits = 0;
  bool can_match = false;
  std::optional<std::int64_t> first_digit;
};

// Reads go to a page-aligned place in the buffer: the kernel copies into an
// aligned target several times faster. The bytes carried over from the
// chunk before stand right in front of it.
constexpr std::size_t read_alignment = 4096;

class chunk_buffer {
 public:
  chunk_buffer(std::size_t carry, std::size_t chunk_size)
      : front_(round_up(carry)),
        bytes_(std::make_unique_for_overwrite<std::uint8_t[]>(front_ + chunk_size + read_alignment)) {
    const auto address = reinterpret_cast<std::uintptr_t>(bytes_.get());
    shift_ = static_cast<std::size_t>((read_alignment - address % read_alignment) % read_alignment);
  }
  // Where the next chunk is read to; the carried bytes end here.
  std::uint8_t* chunk() { return bytes_.get() + shift_ + front_; }

  static std::size_t round_up(std::size_t bytes) {
    return (bytes + read_alignment - 1) / read_alignment * read_alignment;
  }

 private:
  std::size_t front_;
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t shift_ = 0;
};

// The earliest block that wholly holds an occurrence of `digits` digits at
// hex digit position `position`.
std::int64_t earliest_block(std::int64_t position, std::size_t digits, std::int64_t step) {
  const std::int64_t end = position + static_cast<std::int64_t>(digits) - block_digits;
  if (end <= 0) return 0;
  const std::int64_t step_digits = 2 * step;
  return (end + step_digits - 1) / step_digits;
}

// Where the block walk's next block begins once `scanned` bytes are known.
std::int64_t next_block_start(std::int64_t scanned, std::int64_t step) {
  if (scanned < static_cast<std::int64_t>(block_size)) return 0;
  return ((scanned - static_cast<std::int64_t>(block_size)) / step + 1) * step;
}

class bar_shown {
 public:
  explicit bar_shown(progress_bar& bar) : bar_(bar) {}
  ~bar_shown() { bar_.set_visible(false); }
  bar_shown(const bar_shown&) = delete;
  bar_shown& operator=(const bar_shown&) = delete;

 private:
  progress_bar& bar_;
};

// A chunk could not be read, though the blocks of the walk that lie in it may
// well be readable: the walk stops only at a block it cannot read. The blocks
// that the `known` bytes read so far wholly hold have been searched; unless
// the answer lies among them, the walk goes on literally, block by block.
scan_result walk_on_after_failed_read(open_file& file, run_view& view, pattern_list list, std::int64_t step,
                                      std::int64_t known, int best, std::int64_t best_block) {
  const auto full = static_cast<std::int64_t>(block_size);
  std::int64_t block = known < full ? 0 : (known - full) / step + 1;  // the first block not wholly known
  if (best >= 0 && best_block < block) return {best, 0};
  std::array<std::uint8_t, block_size> buffer{};
  for (;; ++block) {
    const std::int64_t start = block * step;
    if (const io_result moved = file.seek(start); !moved.ok()) return {-1, moved.error};
    const io_result got = file.read(buffer);
    if (!got.ok()) return {-1, got.error};
    const std::string text = BufferToHex(buffer, got.value - 1);
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!list[i].empty() && text.find(list[i]) != std::string::npos) return {static_cast<int>(i), 0};
    if (got.value < full) return {-1, 0};
    view.scan_bar().set_position(start + step);
    view.process_messages();
  }
}

}  // namespace

std::size_t longest_pattern(pattern_list list) {
  std::size_t longest = 0;
  for (auto pattern : list) longest = std::max(longest, pattern.size());
  return longest;
}

scan_result ScanFileForPatterns(open_file& file, run_view& view, pattern_list list, std::size_t chunk_size) {
  const std::size_t longest = longest_pattern(list);
  if (longest >= block_size - 1) throw std::invalid_argument("ScanFileForPatterns: pattern too long");
  if (chunk_size == 0) throw std::invalid_argument("ScanFileForPatterns: empty chunk");
  const auto step = static_cast<std::int64_t>(block_size - 1 - longest);

  std::vector<searched_pattern> patterns;
  std::vector<nibble_pattern> variants;
  patterns.reserve(list.size());
  variants.reserve(2 * list.size());
  std::size_t widest = 1;  // bytes the widest occurrence covers
  for (auto text : list) {
    variants.emplace_back(text, 0);
    variants.emplace_back(text, 1);
    const nibble_pattern& odd = variants.back();
    patterns.push_back({text.size(), odd.can_match(), std::nullopt});
    if (odd.can_match()) widest = std::max(widest, odd.byte_count());
  }
  const std::size_t carry = widest - 1;  // bytes kept so that no occurrence is cut at a chunk border
  pattern_finder finder(variants);
  std::vector<std::optional<std::size_t>> found(variants.size());

  progress_bar& bar = view.scan_bar();
  const io_result size = file.size();
  bar.set_min(0);
  bar.set_max(size.ok() ? size.value : 0);
  bar.set_position(0);
  bar.set_visible(true);
  const bar_shown hide_on_return(bar);

  if (const io_result rewound = file.seek(0); !rewound.ok()) return {-1, rewound.error};

  // A file smaller than a chunk needs no more room than itself.
  if (size.ok() && size.value >= 0 && static_cast<std::uint64_t>(size.value) < chunk_size)
    chunk_size = std::min(chunk_size, chunk_buffer::round_up(static_cast<std::size_t>(size.value) + 1));
  chunk_buffer buffer(carry, chunk_size);
  std::uint8_t* const chunk = buffer.chunk();
  std::size_t kept = 0;           // carried bytes right in front of chunk
  std::int64_t region_start = 0;  // file offset of chunk - kept
  int best = -1;
  std::int64_t best_block = std::numeric_limits<std::int64_t>::max();

  for (;;) {
    const std::int64_t chunk_start = region_start + static_cast<std::int64_t>(kept);
    const io_result got = file.read(std::span(chunk, chunk_size));
    if (!got.ok()) return walk_on_after_failed_read(file, view, list, step, chunk_start, best, best_block);
    const std::size_t filled = kept + static_cast<std::size_t>(got.value);
    const std::span<const std::uint8_t> region(chunk - kept, filled);

    std::fill(found.begin(), found.end(), std::nullopt);
    finder.find_first(region, found);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      searched_pattern& p = patterns[i];
      if (p.first_digit) continue;
      std::optional<std::int64_t> digit;
      if (auto at = found[2 * i]) digit = 2 * (region_start + static_cast<std::int64_t>(*at));
      if (auto at = found[2 * i + 1]) {
        const std::int64_t odd_digit = 2 * (region_start + static_cast<std::int64_t>(*at)) + 1;
        if (!digit || odd_digit < *digit) digit = odd_digit;
      }
      if (!digit) continue;
      p.first_digit = digit;
      finder.drop(2 * i);
      finder.drop(2 * i + 1);
      const std::int64_t block = earliest_block(*digit, p.digits, step);
      if (block < best_block || (block == best_block && static_cast<int>(i) < best)) {
        best_block = block;
        best = static_cast<int>(i);
      }
    }

    const std::int64_t scanned = region_start + static_cast<std::int64_t>(filled);
    if (got.value == 0) return {best, 0};  // end of file

    // Stop once nothing later in the file can beat the answer in hand and the
    // deciding block has been read whole, as the block walk reads it.
    const std::size_t next_kept = std::min(carry, filled);
    const std::int64_t next_region = scanned - static_cast<std::int64_t>(next_kept);
    if (best >= 0 && best_block * step + static_cast<std::int64_t>(block_size) <= scanned) {
      bool can_change = false;
      for (std::size_t i = 0; i < patterns.size() && !can_change; ++i) {
        const searched_pattern& p = patterns[i];
        if (p.first_digit || !p.can_match) continue;
        const std::int64_t block = earliest_block(2 * next_region, p.digits, step);
        can_change = block < best_block || (block == best_block && static_cast<int>(i) < best);
      }
      if (!can_change) return {best, 0};
    }

    std::copy(region.end() - static_cast<std::ptrdiff_t>(next_kept), region.end(), chunk - next_kept);
    kept = next_kept;
    region_start = next_region;
    bar.set_position(next_block_start(scanned, step));
    view.process_messages();
  }
}

}  // namespace rekuper
