// Runs one container check's deep scan over a file and prints the index
// found: the engine's scan as a whole process, without the run around it.
//
//   rekuper_scan_file FILE [CHECK [CHUNK]]   (CHECK: office, riff, ...; default office)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "deep_scan.hpp"
#include "linux_file_system.hpp"
#include "recording_view.hpp"
#include "signatures.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s FILE [CHECK [CHUNK]]\n", argv[0]);
    return 2;
  }
  const std::string_view wanted = argc >= 3 ? argv[2] : "office";
  const std::size_t chunk = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : rekuper::default_chunk_size;
  const rekuper::container_check* check = rekuper::find_container_check(wanted);
  if (check == nullptr) {
    std::fprintf(stderr, "no check named %.*s\n", static_cast<int>(wanted.size()), wanted.data());
    return 2;
  }
  rekuper::linux_file_system files;
  const rekuper::open_outcome opened = files.open_for_reading(argv[1]);
  if (!opened.file) {
    std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(opened.error));
    return 1;
  }
  rekuper::testing::recording_view view;
  const rekuper::scan_result found = rekuper::ScanFileForPatterns(*opened.file, view, check->patterns, chunk);
  std::printf("%d\n", found.index);
  return found.error != 0 ? 1 : 0;
}
