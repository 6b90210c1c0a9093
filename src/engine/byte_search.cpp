#include "byte_search.hpp"

#include <algorithm>
#include <optional>

namespace rekuper {

namespace {

std::string hex_of(std::string_view bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

std::vector<nibble_pattern> patterns_of(const std::vector<std::string>& hex) {
  std::vector<nibble_pattern> patterns;
  for (const std::string& h : hex) patterns.emplace_back(h, 0);
  return patterns;
}

std::vector<std::string> hex_all(std::span<const std::string_view> needles) {
  std::vector<std::string> hex;
  for (std::string_view n : needles) hex.push_back(hex_of(n));
  return hex;
}

}  // namespace

shown_scan_bar::shown_scan_bar(run_view& view, open_file& file) : bar_(view.scan_bar()) {
  const io_result size = file.size();
  bar_.set_min(0);
  bar_.set_max(size.ok() ? size.value : 0);
  bar_.set_position(0);
  bar_.set_visible(true);
}

shown_scan_bar::~shown_scan_bar() { bar_.set_visible(false); }

byte_search::byte_search(std::span<const std::string_view> needles)
    : hex_(hex_all(needles)), patterns_(patterns_of(hex_)), finder_(patterns_) {
  for (std::string_view n : needles) longest_ = std::max(longest_, n.size());
}

byte_hit byte_search::find(open_file& file, run_view& view, std::int64_t from, std::size_t chunk_size) {
  // Reads go to a page-aligned place, with the bytes carried over from the
  // chunk before right in front of it: the kernel copies to an aligned
  // target much faster.
  constexpr std::size_t alignment = 4096;
  const std::size_t carry = longest_ - 1;
  // A small file needs no more room than what is left of it.
  if (const io_result size = file.size(); size.ok() && size.value >= from) {
    const auto left = static_cast<std::uint64_t>(size.value - from) + 1;
    if (left < chunk_size) chunk_size = static_cast<std::size_t>((left + alignment - 1) / alignment * alignment);
  }
  const std::size_t front = (carry + alignment - 1) / alignment * alignment;
  buffer_.resize(front + chunk_size + alignment);
  const auto address = reinterpret_cast<std::uintptr_t>(buffer_.data());
  std::uint8_t* const chunk = buffer_.data() + (alignment - address % alignment) % alignment + front;

  std::vector<std::optional<std::size_t>> first(patterns_.size());
  if (const io_result moved = file.seek(from); !moved.ok()) return {-1, 0, moved.error};
  std::size_t kept = 0;
  std::int64_t region_start = from;  // file offset of chunk - kept
  for (;;) {
    const io_result got = file.read(std::span(chunk, chunk_size));
    if (!got.ok()) return {-1, 0, got.error};
    const std::size_t filled = kept + static_cast<std::size_t>(got.value);
    const std::span<const std::uint8_t> region(chunk - kept, filled);
    finder_.find_first(region, first);
    byte_hit best;
    for (std::size_t i = 0; i < first.size(); ++i)
      if (first[i]) {
        const std::int64_t at = region_start + static_cast<std::int64_t>(*first[i]);
        if (best.offset < 0 || at < best.offset) best = {at, i, 0};
      }
    if (best.offset >= 0 || got.value == 0) return best;
    const std::size_t next_kept = std::min(carry, filled);
    std::copy(region.end() - static_cast<std::ptrdiff_t>(next_kept), region.end(), chunk - next_kept);
    region_start += static_cast<std::int64_t>(filled - next_kept);
    kept = next_kept;
    view.scan_bar().set_position(region_start);
    view.process_messages();
  }
}

}  // namespace rekuper
