// Identification of a whole file held in memory: the input is the file. Its
// head goes through BufferToHex and IdentifyExtension, whose container
// checks scan the file with the fast scan in chunks of several sizes. The
// answer must be the one that the head rules and the literal block scan
// give, and the run must leave the scan bar hidden. A difference aborts.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hex.hpp"
#include "identify.hpp"
#include "memory_file.hpp"
#include "recording_view.hpp"
#include "reference_scan.hpp"
#include "signatures.hpp"

namespace {

using rekuper::head_rules;

// The head rules walked literally; a container rule answers through the
// literal block scan of the whole file.
std::string expected_extension(std::string_view head, const std::vector<std::uint8_t>& file) {
  for (const rekuper::head_rule& rule : head_rules())
    for (std::string_view pattern : rule.patterns) {
      if (pattern.empty() || head.find(pattern) == std::string_view::npos) continue;
      if (rule.check == nullptr) return std::string(rule.extension);
      const int index = rekuper::testing::reference_scan(file, rule.check->patterns).index;
      return index < 0 ? std::string() : std::string(rule.check->extensions[static_cast<std::size_t>(index)]);
    }
  return {};
}

[[noreturn]] void differ(const char* what, std::size_t chunk, const std::string& got, const std::string& expected) {
  std::fprintf(stderr, "identification differs (%s, chunk %zu): got \"%s\", expected \"%s\"\n", what, chunk,
               got.c_str(), expected.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> file(data, data + size);
  std::array<std::uint8_t, 128> head{};
  std::copy_n(file.begin(), std::min<std::size_t>(size, head.size()), head.begin());
  const std::string text = rekuper::BufferToHex(head, head.size() - 1);
  const std::string expected = expected_extension(text, file);

  for (const std::size_t chunk : {rekuper::default_chunk_size, std::size_t{4096}, 1 + size % 977}) {
    rekuper::testing::memory_file open(file);
    rekuper::testing::recording_view view;
    const rekuper::identification found = rekuper::IdentifyExtension(text, open, view, chunk);
    if (found.read_error != 0) differ("read error", chunk, std::to_string(found.read_error), "none");
    if (found.extension != expected) differ("extension", chunk, found.extension, expected);
    if (view.scan.visible()) differ("scan bar left shown", chunk, "shown", "hidden");
  }
  return 0;
}
