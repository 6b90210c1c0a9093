#pragma once
// A source that counts the bytes read from it, for the benchmarks that tell
// what a check reads.

#include <cstdint>
#include <span>

#include "byte_source.hpp"

namespace rekuper::bench {

class counted_source final : public whole::byte_source {
 public:
  explicit counted_source(whole::byte_source& inner) : inner_(inner) {}
  std::uint64_t size() const override { return inner_.size(); }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    read_ += out.size();
    return inner_.read(offset, out);
  }
  std::uint64_t bytes_read() const { return read_; }

 private:
  whole::byte_source& inner_;
  std::uint64_t read_ = 0;
};

}  // namespace rekuper::bench
