// Micro-benchmarks: identifying one file from its head, the deep scan of
// each container list per byte of a file that holds none of its patterns,
// and SHA-256 with each kernel this processor runs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bytes_file.hpp"
#include "deep_scan.hpp"
#include "hex.hpp"
#include "identify.hpp"
#include "pattern_finder.hpp"
#include "sha256.hpp"
#include "quiet_view.hpp"
#include "signatures.hpp"

namespace rekuper {
namespace {

using bench::bytes_file;

using bench::quiet_view;

std::vector<std::uint8_t> hex_bytes(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// Heads like those of the benchmark folder: about 30 % begin with a common
// head, the rest is random bytes or text; some files are shorter than a head.
std::vector<std::vector<std::uint8_t>> sample_heads() {
  static constexpr std::string_view common[] = {
      "FFD8FFE000104A464946", "89504E470D0A1A0A", "255044462D312E34", "504B030414000000", "474946383961",
      "4944330300000000",     "52617221",         "D0CF11E0A1B11AE1", "52494646",         "4D5A9000"};
  std::mt19937 random(1);
  std::vector<std::vector<std::uint8_t>> heads;
  for (int i = 0; i < 1024; ++i) {
    std::vector<std::uint8_t> head(128);
    const std::size_t size = random() % 20 == 0 ? random() % 128 : 128;
    for (std::size_t j = 0; j < size; ++j)
      head[j] = static_cast<std::uint8_t>(i % 4 == 0 ? "etaoin shrdlu\n"[random() % 14] : random());
    if (random() % 100 < 30) {
      const auto start = hex_bytes(common[random() % std::size(common)]);
      std::copy(start.begin(), start.end(), head.begin());
    }
    heads.push_back(std::move(head));
  }
  return heads;
}

const head_rule* first_rule_one_by_one(std::string_view head) {
  for (const head_rule& rule : head_rules())
    for (std::string_view pattern : rule.patterns)
      if (!pattern.empty() && head.find(pattern) != std::string_view::npos) return &rule;
  return nullptr;
}

// One file: its head rendered and identified (a container head is scanned,
// the file being its head).
void BM_IdentifyHead(benchmark::State& state) {
  const auto heads = sample_heads();
  quiet_view view;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& head = heads[i++ % heads.size()];
    bytes_file file(head);
    benchmark::DoNotOptimize(IdentifyExtension(BufferToHex(head, 127), file, view));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdentifyHead);

// The head rules tried one by one on the text, for comparison.
void BM_HeadRulesOneByOne(benchmark::State& state) {
  const auto heads = sample_heads();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& head = heads[i++ % heads.size()];
    benchmark::DoNotOptimize(first_rule_one_by_one(BufferToHex(head, 127)));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadRulesOneByOne);

// 16 MiB starting with the check's head, the rest pseudo-random bytes from
// which every occurrence of the check's patterns has been taken out.
std::vector<std::uint8_t> scan_file_bytes(const container_check& check) {
  std::vector<std::uint8_t> bytes(16u << 20);
  std::mt19937_64 random(2);
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    const std::uint64_t v = random();
    std::memcpy(bytes.data() + i, &v, 8);
  }
  for (const head_rule& rule : head_rules())
    if (rule.check == &check) {
      const auto head = hex_bytes(rule.patterns[0]);
      std::copy(head.begin(), head.end(), bytes.begin());
    }
  std::vector<nibble_pattern> variants;
  for (std::string_view p : check.patterns)
    for (int alignment : {0, 1}) variants.emplace_back(p, alignment);
  for (bool clean = false; !clean;) {
    clean = true;
    const pattern_finder finder(variants);
    std::vector<std::optional<std::size_t>> first(variants.size());
    finder.find_first(bytes, first);
    for (const auto& at : first)
      if (at) {
        bytes[*at + 1] ^= 0x55;  // every pattern has two bytes or more
        clean = false;
      }
  }
  return bytes;
}

void BM_DeepScan(benchmark::State& state, const container_check* check) {
  const auto bytes = scan_file_bytes(*check);
  quiet_view view;
  for (auto _ : state) {
    bytes_file file(bytes);
    const scan_result found = ScanFileForPatterns(file, view, check->patterns);
    if (found.index != -1) state.SkipWithError("a pattern was found");
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// 16 MiB fed in the 64 KiB pieces a checksum of a file is read in.
void BM_Sha256(benchmark::State& state, sha256_kernel kernel) {
  std::vector<std::uint8_t> bytes(16 << 20);
  std::mt19937 random(7);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  for (auto _ : state) {
    sha256 hash(kernel);
    for (std::size_t at = 0; at < bytes.size(); at += 64 * 1024)
      hash.update(std::span<const std::uint8_t>(bytes.data() + at, 64 * 1024));
    benchmark::DoNotOptimize(hash.finish());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

const int registered = [] {
  for (const container_check* check : container_checks())
    benchmark::RegisterBenchmark(("BM_DeepScan/" + std::string(check->name)).c_str(), BM_DeepScan, check)
        ->Unit(benchmark::kMillisecond);
  const std::pair<sha256_kernel, const char*> kernels[] = {{sha256_kernel::portable, "portable"},
                                                           {sha256_kernel::sha_extensions, "sha_extensions"}};
  for (const auto& [kernel, name] : kernels)
    if (sha256_kernel_supported(kernel))
      benchmark::RegisterBenchmark(("BM_Sha256/" + std::string(name)).c_str(), BM_Sha256, kernel)
          ->Unit(benchmark::kMillisecond);
  return 0;
}();

}  // namespace
}  // namespace rekuper

BENCHMARK_MAIN();
