#pragma once
// An open_file over bytes in memory, or over a generator for huge sparse
// files; it can fail a read that touches a chosen offset, and tell holes
// (stretches that read as zero bytes) as a sparse file does.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "file_system.hpp"

namespace rekuper::testing {

class memory_file : public open_file {
 public:
  explicit memory_file(std::vector<std::uint8_t> bytes)
      : size_(static_cast<std::int64_t>(bytes.size())), bytes_(std::move(bytes)) {}

  // A file of `size` bytes whose byte at each offset `fill` gives.
  memory_file(std::int64_t size, std::function<std::uint8_t(std::int64_t)> fill)
      : size_(size), fill_(std::move(fill)) {}

  // Any read whose range includes `offset` fails with `error`.
  void fail_read_at(std::int64_t offset, int error = EIO) {
    fail_at_ = offset;
    fail_error_ = error;
  }
  void fail_seek(int error = EIO) { seek_error_ = error; }
  // The holes [begin, end), in order and apart: they read as zeros, and
  // next_data and next_hole tell them.
  void set_holes(std::vector<std::pair<std::int64_t, std::int64_t>> holes) { holes_ = std::move(holes); }
  void fail_size(int error = EIO) { size_error_ = error; }

  file_facts facts() override { return {size_, std::nullopt}; }
  void set_stamp(file_stamp stamp) { stamp_ = stamp; }
  std::optional<file_stamp> stamp() override { return stamp_; }
  io_result size() override {
    if (size_error_) return {-1, size_error_};
    return {size_, 0};
  }
  io_result seek(std::int64_t offset) override {
    ++seeks;
    if (seek_error_) return {-1, seek_error_};
    position_ = offset;
    return {position_, 0};
  }
  io_result read(std::span<std::uint8_t> buffer) override {
    ++reads;
    const std::int64_t available = std::max<std::int64_t>(0, size_ - position_);
    const auto count = std::min<std::int64_t>(available, static_cast<std::int64_t>(buffer.size()));
    if (fail_at_ && *fail_at_ >= position_ && *fail_at_ < position_ + std::max<std::int64_t>(count, 1))
      return {-1, fail_error_};
    for (std::int64_t i = 0; i < count; ++i) buffer[static_cast<std::size_t>(i)] = byte_at(position_ + i);
    position_ += count;
    bytes_read += count;
    return {count, 0};
  }

  std::int64_t length() const { return size_; }
  io_result next_data(std::int64_t offset) override {
    ++hole_questions;
    for (const auto& [begin, end] : holes_)
      if (offset >= begin && offset < end) return {std::min(end, size_), 0};
    return {std::min(offset, size_), 0};
  }
  io_result next_hole(std::int64_t offset) override {
    ++hole_questions;
    for (const auto& [begin, end] : holes_)
      if (end > offset) return {std::min(std::max(begin, offset), size_), 0};
    return {size_, 0};
  }

  std::uint8_t byte_at(std::int64_t offset) const {
    for (const auto& [begin, end] : holes_)
      if (offset >= begin && offset < end) return 0;
    return fill_ ? fill_(offset) : bytes_[static_cast<std::size_t>(offset)];
  }

  int reads = 0;
  int seeks = 0;
  int hole_questions = 0;
  std::int64_t bytes_read = 0;

 private:
  std::int64_t size_;
  std::vector<std::uint8_t> bytes_;
  std::function<std::uint8_t(std::int64_t)> fill_;
  std::int64_t position_ = 0;
  std::optional<std::int64_t> fail_at_;
  int fail_error_ = EIO;
  int seek_error_ = 0;
  int size_error_ = 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> holes_;
  std::optional<file_stamp> stamp_;
};

}  // namespace rekuper::testing
