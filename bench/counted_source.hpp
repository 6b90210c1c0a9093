#pragma once
// A source that counts the bytes read from it, for the benchmarks that tell
// what a check reads: the bytes handed out (a byte read twice counts twice)
// and how far into the source the reads went.

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "byte_source.hpp"

namespace rekuper::bench {

struct reads {
  std::uint64_t bytes = 0, reach = 0;
};

class counted_source final : public whole::byte_source {
 public:
  explicit counted_source(whole::byte_source& inner) : inner_(inner) {}
  std::uint64_t size() const override { return inner_.size(); }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    read_.bytes += out.size();
    read_.reach = std::max<std::uint64_t>(read_.reach, offset + out.size());
    return inner_.read(offset, out);
  }
  std::uint64_t bytes_read() const { return read_.bytes; }
  // What was read since the last take, and the count begun again.
  reads take() { return std::exchange(read_, reads{}); }

 private:
  whole::byte_source& inner_;
  reads read_;
};

}  // namespace rekuper::bench
