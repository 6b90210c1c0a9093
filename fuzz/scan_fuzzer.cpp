// The fast scan against the literal block scan, with random pattern lists,
// random chunk sizes and, now and then, a read that fails at a chosen
// offset. Any difference in the answer aborts.
//
// Input: u16 chunk selector, u8 flags, u32 fault offset, u8 pattern count,
// per pattern u8 kind, u16 position, u8 length; the rest is the file.
// A pattern of even kind is cut from the file's own hex text at the position
// (so that it occurs), one of odd kind is made of hex digits drawn from the
// position as a seed.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "deep_scan.hpp"
#include "hex.hpp"
#include "memory_file.hpp"
#include "recording_view.hpp"
#include "reference_scan.hpp"

namespace {

class reader {
 public:
  reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned take(int bytes) {
    unsigned value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<unsigned>(at_ < size_ ? data_[at_++] : 0) << (8 * i);
    return value;
  }
  std::vector<std::uint8_t> rest() const {
    return at_ < size_ ? std::vector<std::uint8_t>(data_ + at_, data_ + size_) : std::vector<std::uint8_t>{};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The literal block walk, where reading a block that holds the failing
// offset fails the scan.
struct expected_result {
  int index = -1;
  bool error = false;
};

expected_result literal_scan(const std::vector<std::uint8_t>& file, std::span<const std::string_view> patterns,
                             std::optional<std::int64_t> failing) {
  const rekuper::testing::reference_outcome walked = rekuper::testing::reference_scan(file, patterns);
  if (failing) {
    const auto size = static_cast<std::int64_t>(file.size());
    for (const std::int64_t start : walked.block_starts) {
      const std::int64_t end = std::max(start + 1, std::min(size, start + 256));
      if (*failing >= start && *failing < end) return {-1, true};
    }
  }
  return {walked.index, false};
}

[[noreturn]] void differ(const std::vector<std::string>& patterns, std::size_t chunk, std::size_t size,
                         std::optional<std::int64_t> failing, int got, int got_error, expected_result expected) {
  std::fprintf(stderr,
               "scan differs: chunk %zu, file %zu bytes, failing read at %lld; got %d (error %d), expected %d%s\n",
               chunk, size, failing ? static_cast<long long>(*failing) : -1LL, got, got_error, expected.index,
               expected.error ? " with a read error" : "");
  for (const auto& p : patterns) std::fprintf(stderr, "  pattern \"%s\"\n", p.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reader in(data, size);
  const unsigned chunk_selector = in.take(2);
  const std::size_t chunk = chunk_selector >= 0xF000 ? rekuper::default_chunk_size : 1 + chunk_selector % 8192;
  const unsigned flags = in.take(1);
  const unsigned fault_at = in.take(4);
  const unsigned count = 1 + in.take(1) % 6;
  struct spec {
    unsigned kind, position, length;
  };
  std::vector<spec> specs;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned kind = in.take(1), position = in.take(2), length = in.take(1);
    specs.push_back({kind, position, length});
  }
  const std::vector<std::uint8_t> file = in.rest();
  const std::string hex = rekuper::BufferToHex(file, static_cast<std::int64_t>(file.size()) - 1);

  std::vector<std::string> patterns;
  for (const spec& s : specs) {
    const std::size_t length = s.length % 254;  // every pattern shorter than 255 digits
    std::string pattern;
    if (s.kind % 2 == 0 && !hex.empty()) {
      const std::size_t from = s.position % hex.size();
      pattern = hex.substr(from, length);
    } else {
      std::mt19937 random(s.position);
      for (std::size_t i = 0; i < length % 12; ++i) pattern += "0123456789ABCDEF"[random() % 16];
    }
    patterns.push_back(pattern);
  }
  const std::vector<std::string_view> list(patterns.begin(), patterns.end());

  std::optional<std::int64_t> failing;
  if (flags & 1) failing = static_cast<std::int64_t>(fault_at % (file.size() + 1));
  const expected_result expected = literal_scan(file, list, failing);

  rekuper::testing::memory_file open(file);
  if (failing) open.fail_read_at(*failing);
  rekuper::testing::recording_view view;
  const rekuper::scan_result got = rekuper::ScanFileForPatterns(open, view, list, chunk);
  const bool same = expected.error ? got.error != 0 && got.index == -1 : got.error == 0 && got.index == expected.index;
  if (!same || view.scan.visible()) differ(patterns, chunk, file.size(), failing, got.index, got.error, expected);
  return 0;
}
