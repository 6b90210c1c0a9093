// The validators of whole files against the deep scan on the same bytes:
// for each file named on the command line, its validator's walk
// (BM_Walk/NAME) and the deep scan with the slowest container list that
// finds none of its patterns in the file, so that it reads all of it
// (BM_DeepScan/NAME). Both report bytes of the file per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "bytes_file.hpp"
#include "deep_scan.hpp"
#include "identify.hpp"
#include "quiet_view.hpp"
#include "signatures.hpp"
#include "validators.hpp"

namespace {

using bytes = std::vector<std::uint8_t>;

using rekuper::bench::bytes_file;

void BM_Walk(benchmark::State& state, const bytes* file, const rekuper::whole::validator_row* row) {
  for (auto _ : state) {
    rekuper::whole::memory_source source(*file);
    const rekuper::whole::file_end found = row->validate(source);
    if (found.state != rekuper::whole::end_state::complete || found.end != file->size())
      state.SkipWithError(("not complete: " + found.reason).c_str());
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file->size()));
}

void BM_DeepScan(benchmark::State& state, const bytes* file, const rekuper::container_check* check) {
  rekuper::bench::quiet_view view;
  for (auto _ : state) {
    bytes_file held(*file);
    benchmark::DoNotOptimize(rekuper::ScanFileForPatterns(held, view, check->patterns));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file->size()));
}

// The container list that takes longest over all of the file, among those
// whose patterns do not stand in it; none where every list finds one.
const rekuper::container_check* slowest_full_scan(const bytes& file) {
  rekuper::bench::quiet_view view;
  const rekuper::container_check* slowest = nullptr;
  std::chrono::nanoseconds longest{0};
  for (const rekuper::container_check* check : rekuper::container_checks()) {
    bytes_file held(file);
    const auto start = std::chrono::steady_clock::now();
    const rekuper::scan_result found = rekuper::ScanFileForPatterns(held, view, check->patterns);
    const auto took = std::chrono::steady_clock::now() - start;
    if (found.index == -1 && took > longest) {
      longest = std::chrono::duration_cast<std::chrono::nanoseconds>(took);
      slowest = check;
    }
  }
  return slowest;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  static std::vector<bytes> files;
  files.reserve(static_cast<std::size_t>(argc));
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path name = argv[i];
    const rekuper::whole::validator_row* row = rekuper::whole::validator_for(name.extension().string());
    if (row == nullptr) {
      std::fprintf(stderr, "no validator for %s\n", argv[i]);
      return 1;
    }
    std::ifstream in(name, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::string label = name.filename().string();
    benchmark::RegisterBenchmark(("BM_Walk/" + label).c_str(), BM_Walk, &files.back(), row)
        ->Unit(benchmark::kMillisecond);
    if (const rekuper::container_check* check = slowest_full_scan(files.back()))
      benchmark::RegisterBenchmark(("BM_DeepScan/" + label).c_str(), BM_DeepScan, &files.back(), check)
          ->Unit(benchmark::kMillisecond);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [benchmark options] FILE...\n", argv[0]);
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
