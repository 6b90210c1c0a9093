// The join proofs of JPEG, MP4 and MP3 on a file cut into a head (the
// first 40 %, on a 4 KiB boundary) and one piece: the whole proof, and the
// screening trial on the piece's first 64 KiB, with the bytes each reads of
// the piece (piece_bytes_read) and MB/s over the joined bytes. The files are
// those of scripts/whole_samples/join.sh --bench FOLDER when
// REKUPER_JOIN_BENCH=FOLDER is set, else the small samples of the tests.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "counted_source.hpp"
#include "join_proofs.hpp"

namespace {

using bytes = std::vector<std::uint8_t>;
using namespace rekuper::whole;

bytes read_file(const std::string& name) {
  const char* folder = std::getenv("REKUPER_JOIN_BENCH");
  const std::string path = folder != nullptr ? std::string(folder) + "/" + name : std::string(REKUPER_WHOLE_SAMPLES) + "/" + name;
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}


void BM_Join(benchmark::State& state, const char* name, const char* extension, bool screened) {
  const bytes file = read_file(name);
  if (file.size() < 16384) return state.SkipWithError(("missing or short: " + std::string(name)).c_str());
  const std::size_t cut = file.size() * 4 / 10 / 4096 * 4096;
  const std::span<const std::uint8_t> all(file);
  memory_source head(all.first(cut)), whole_piece(all.subspan(cut));
  window_source window(whole_piece, 0, 64 * 1024);
  byte_source& piece = screened ? static_cast<byte_source&>(window) : whole_piece;
  const join_proof* proof = join_proof_for(extension);
  std::uint64_t piece_read = 0, trials = 0;
  for (auto _ : state) {
    rekuper::bench::counted_source counted(piece);
    joined_source joined({&head, &counted});
    const join_verdict verdict = prove(*proof, joined);
    // The right piece is never turned away (a small sample may leave it unproven).
    if (verdict == join_verdict::fails) state.SkipWithError("the right piece failed");
    piece_read += counted.bytes_read();
    ++trials;
  }
  state.counters["piece_bytes_read"] = static_cast<double>(piece_read) / static_cast<double>(trials);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (cut + piece.size())));
}

#define JOIN_BENCH(label, name, extension)                                                            \
  BENCHMARK_CAPTURE(BM_Join, label##_proof, name, extension, false)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_Join, label##_screen, name, extension, true)->Unit(benchmark::kMillisecond)

JOIN_BENCH(jpeg_restart, "join-restart.jpg", ".jpg");
JOIN_BENCH(jpeg_plain, "join-plain.jpg", ".jpg");
JOIN_BENCH(jpeg_progressive, "join-progressive.jpg", ".jpg");
JOIN_BENCH(mp4_moov_last, "join-moov-last.mp4", ".mp4");
JOIN_BENCH(mp4_faststart, "join-faststart.mp4", ".mp4");
JOIN_BENCH(mp3_vbr, "join-vbr.mp3", ".mp3");

}  // namespace

BENCHMARK_MAIN();
