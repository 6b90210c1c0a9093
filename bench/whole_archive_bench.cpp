// The archive family's validators on files of some MiB made by the real
// tools (gzip, Info-ZIP zip, bzip2, xz, tar, 7z): bytes walked per second,
// and for the checks that inflate, bytes decoded per second. A tool that is
// missing skips its benchmark.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "validators.hpp"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

// A folder with the inputs: 24 MiB of text-like words and 4 MiB of noise.
const fs::path& inputs() {
  static const fs::path folder = [] {
    fs::path dir = fs::temp_directory_path() / ("rekuper-whole-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::mt19937 random(7);
    static const char* words[] = {"Datei ", "Cluster ", "verloren ", "und ", "der ", "\n", "Rekuper ", "Sektor "};
    std::ofstream text(dir / "text.txt", std::ios::binary);
    for (std::size_t written = 0; written < (24u << 20);) {
      const std::string w = words[random() % std::size(words)];
      text << w << (random() % 1000);
      written += w.size() + 3;
    }
    std::ofstream noise(dir / "noise.bin", std::ios::binary);
    for (std::size_t i = 0; i < (4u << 20); ++i) noise.put(static_cast<char>(random()));
    return dir;
  }();
  return folder;
}

// The file a tool makes in the inputs folder; empty where the tool fails.
bytes made(const std::string& name, const std::string& command) {
  const fs::path file = inputs() / name;
  if (!fs::exists(file)) {
    const std::string line = "cd '" + inputs().string() + "' && (" + command + ") >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0) return {};
  }
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_Validate(benchmark::State& state, const char* extension, const char* name, const char* command,
                 std::int64_t decoded) {
  const bytes file = made(name, command);
  const rekuper::whole::validator_row* row = rekuper::whole::validator_for(extension);
  if (file.empty() || row == nullptr) {
    state.SkipWithError("the tool did not make the file");
    return;
  }
  for (auto _ : state) {
    rekuper::whole::memory_source source(file);
    const rekuper::whole::file_end found = row->validate(source);
    if (found.state != rekuper::whole::end_state::complete || found.end != file.size()) {
      state.SkipWithError("the validator did not find the file's end");
      return;
    }
    benchmark::DoNotOptimize(found.end);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
  state.counters["MiB"] = static_cast<double>(file.size()) / (1 << 20);
  if (decoded > 0)
    state.counters["decoded"] =
        benchmark::Counter(static_cast<double>(decoded) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate, benchmark::Counter::kIs1024);
}

constexpr std::int64_t text_size = 24 << 20;

}  // namespace

// Checks that inflate: every byte of the stream is decoded.
BENCHMARK_CAPTURE(BM_Validate, gzip, ".gz", "text.gz", "gzip -6 -k -c text.txt > text.gz", text_size)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Validate, zip_descriptors, ".zip", "stream.zip", "zip -q - text.txt | cat > stream.zip", text_size)
    ->Unit(benchmark::kMillisecond);
// The old .lzma format: the stream decoded to its end marker.
BENCHMARK_CAPTURE(BM_Validate, lzma, ".lzma", "text.lzma", "xz --format=lzma -6 -k -c text.txt > text.lzma", text_size)
    ->Unit(benchmark::kMillisecond);
// The sizes in the local headers: the text inflated, the noise (stored) summed.
BENCHMARK_CAPTURE(BM_Validate, zip_sizes, ".zip", "sizes.zip", "zip -q sizes.zip text.txt noise.bin", text_size)
    ->Unit(benchmark::kMillisecond);
// Structure walks: payloads skipped by their lengths or found by markers.
BENCHMARK_CAPTURE(BM_Validate, zip_stored, ".zip", "stored.zip", "zip -q -0 stored.zip text.txt noise.bin", 0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Validate, bzip2, ".bz2", "text.bz2", "bzip2 -9 -k -c text.txt > text.bz2", 0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Validate, xz, ".xz", "text.xz", "xz -3 -k -c text.txt > text.xz", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Validate, tar, ".tar", "all.tar", "tar -cf all.tar text.txt noise.bin", 0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Validate, sevenzip, ".7z", "all.7z", "7z a -bd -mx=1 all.7z text.txt noise.bin", 0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Validate, pdf, ".pdf", "text.pdf",
                  "head -c 3000000 text.txt | tr -cd 'a-zA-Z \\n' | fold -w 90 | sed 's/^/40 700 moveto (/; s/$/) show/' "
                  "| (echo '%!PS'; echo '/Courier findfont 8 scalefont setfont'; awk '{print} NR%80==0 {print \"showpage\"}'; "
                  "echo showpage) > text.ps && ps2pdf text.ps text.pdf",
                  0)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(inputs(), ignored);
  return 0;
}
