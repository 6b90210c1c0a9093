#pragma once
// The first bytes of a file as the extended checks see them, with bounded
// readers: every read outside the bytes gives nothing instead of running
// past them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace rekuper {

struct file_prefix {
  std::span<const std::uint8_t> bytes;  // the first bytes of the file, at most extended_read_size
  bool whole_file = false;              // bytes are all of the file

  std::size_t size() const { return bytes.size(); }
  bool has(std::size_t offset, std::size_t count) const { return offset <= size() && count <= size() - offset; }

  std::optional<std::uint8_t> u8(std::size_t at) const {
    if (!has(at, 1)) return std::nullopt;
    return bytes[at];
  }
  std::optional<std::uint16_t> u16le(std::size_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
  }
  std::optional<std::uint16_t> u16be(std::size_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
  }
  std::optional<std::uint32_t> u32le(std::size_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
  }
  std::optional<std::uint32_t> u32be(std::size_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
  }
  std::optional<std::uint64_t> u64be(std::size_t at) const {
    const auto high = u32be(at), low = u32be(at + 4);
    if (!high || !low) return std::nullopt;
    return static_cast<std::uint64_t>(*high) << 32 | *low;
  }

  // The bytes at `at` equal `text` (bytes given as a string).
  bool equals(std::size_t at, std::string_view text) const {
    if (!has(at, text.size())) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (bytes[at + i] != static_cast<std::uint8_t>(text[i])) return false;
    return true;
  }
  bool starts_with(std::string_view text) const { return equals(0, text); }

  // The bytes from `at` as text (possibly empty).
  std::string_view text(std::size_t at = 0) const {
    if (at >= size()) return {};
    return {reinterpret_cast<const char*>(bytes.data()) + at, size() - at};
  }
  // The first offset at or after `from` where `needle` stands, below `limit`.
  std::optional<std::size_t> find(std::string_view needle, std::size_t from = 0, std::size_t limit = SIZE_MAX) const {
    const std::string_view all = text().substr(0, limit < size() ? limit : size());
    const std::size_t at = all.find(needle, from);
    if (at == std::string_view::npos) return std::nullopt;
    return at;
  }
};

}  // namespace rekuper
