// The literal block scan kept in the tests, run over the first BYTES bytes
// of a file (it is slow, so the benchmark runs it on a prefix and scales).
//
//   rekuper_literal_scan FILE BYTES [CHECK]

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "reference_scan.hpp"
#include "signatures.hpp"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s FILE BYTES [CHECK]\n", argv[0]);
    return 2;
  }
  const std::string_view wanted = argc == 4 ? argv[3] : "office";
  const rekuper::container_check* check = rekuper::find_container_check(wanted);
  if (check == nullptr) {
    std::fprintf(stderr, "no check named %.*s\n", static_cast<int>(wanted.size()), wanted.data());
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<std::uint8_t> bytes(std::strtoull(argv[2], nullptr, 10));
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  std::printf("%d\n", rekuper::testing::reference_scan(bytes, check->patterns).index);
  return 0;
}
