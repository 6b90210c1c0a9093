#pragma once
// An open file over bytes held in memory, for the benchmarks that run the
// engine's readers without a file system.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "file_system.hpp"

namespace rekuper::bench {

class bytes_file : public open_file {
 public:
  explicit bytes_file(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  io_result size() override { return {static_cast<std::int64_t>(bytes_.size()), 0}; }
  io_result seek(std::int64_t offset) override {
    position_ = static_cast<std::size_t>(std::min<std::int64_t>(offset, static_cast<std::int64_t>(bytes_.size())));
    return {offset, 0};
  }
  io_result read(std::span<std::uint8_t> buffer) override {
    const std::size_t count = std::min(buffer.size(), bytes_.size() - position_);
    std::memcpy(buffer.data(), bytes_.data() + position_, count);
    position_ += count;
    return {static_cast<std::int64_t>(count), 0};
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t position_ = 0;
};

}  // namespace rekuper::bench
