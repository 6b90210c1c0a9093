// One trial of a join, the way the matcher makes it, on genuine files of
// some MiB each cut in two at a 4 KiB cluster near their middle: the head
// with its own piece (the whole proof), with a piece of random bytes (the
// screen on the piece's first 64 KiB), and the bytes each trial reads of
// the head and of the piece. The files are any the joins have a proof for
// (scripts/whole_samples/media.sh --bench FOLDER makes FLAC and Ogg files);
// the folder is named by REKUPER_JOIN_BENCH (default build/join-bench).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "counted_source.hpp"
#include "join_proofs.hpp"

namespace {

using namespace rekuper::whole;

constexpr std::size_t cluster = 4096;
constexpr std::uint64_t screened = 64 * 1024;  // as the matcher screens a piece

using rekuper::bench::counted_source;

struct cut_file {
  std::string extension;
  std::vector<std::uint8_t> head, piece, noise;
};

void BM_Trial(benchmark::State& state, const cut_file* file, bool right) {
  const join_proof* proof = join_proof_for(file->extension);
  memory_source head_bytes(file->head);
  memory_source piece_bytes(right ? file->piece : file->noise);
  window_source window(piece_bytes, 0, right ? piece_bytes.size() : screened);
  std::uint64_t head_read = 0, piece_read = 0;
  join_verdict verdict = join_verdict::cannot_prove;
  for (auto _ : state) {
    counted_source head(head_bytes), piece(window);
    joined_source candidate({&head, &piece});
    verdict = prove(*proof, candidate);
    benchmark::DoNotOptimize(verdict);
    head_read = head.bytes_read();
    piece_read = piece.bytes_read();
  }
  if (right && verdict != join_verdict::passes) state.SkipWithError("the right piece does not pass");
  if (!right && verdict != join_verdict::fails) state.SkipWithError("the random piece is not turned away");
  state.counters["head_KiB"] = static_cast<double>(head_read) / 1024;
  state.counters["piece_KiB"] = static_cast<double>(piece_read) / 1024;
  state.counters["head_size_KiB"] = static_cast<double>(file->head.size()) / 1024;
}

std::vector<cut_file>& files() {
  static std::vector<cut_file> held;
  return held;
}

}  // namespace

int main(int argc, char** argv) {
  const char* folder = std::getenv("REKUPER_JOIN_BENCH");
  const std::filesystem::path path = folder != nullptr ? folder : "build/join-bench";
  std::vector<std::filesystem::path> names;
  if (std::filesystem::is_directory(path))
    for (const auto& entry : std::filesystem::directory_iterator(path))
      if (join_proof_for(entry.path().extension().string()) != nullptr) names.push_back(entry.path());
  std::sort(names.begin(), names.end());
  files().reserve(names.size());
  std::mt19937 generator(1);
  for (const auto& name : names) {
    std::ifstream in(name, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t seam = bytes.size() / 2 / cluster * cluster;
    if (seam == 0 || seam >= bytes.size()) continue;
    cut_file file{name.extension().string(),
                  {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(seam)},
                  {bytes.begin() + static_cast<std::ptrdiff_t>(seam), bytes.end()},
                  {}};
    file.noise.resize(file.piece.size());
    for (auto& b : file.noise) b = static_cast<std::uint8_t>(generator());
    files().push_back(std::move(file));
    const std::string base = name.filename().string();
    benchmark::RegisterBenchmark(("BM_Trial/right/" + base).c_str(), BM_Trial, &files().back(), true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Trial/random/" + base).c_str(), BM_Trial, &files().back(), false)
        ->Unit(benchmark::kMillisecond);
  }
  if (files().empty()) {
    std::fprintf(stderr, "no files in %s that a join has a proof for\n", path.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
