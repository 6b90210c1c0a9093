#pragma once
// What the tests of runs with whole files share: the genuine samples they
// build their chains from, and the lines of a log that tell the entries.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace rekuper::testing {

inline std::vector<std::uint8_t> whole_sample(const std::string& name) {
  std::ifstream in(std::string(REKUPER_WHOLE_SAMPLES) + "/" + name, std::ios::binary);
  std::vector<std::uint8_t> out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (out.empty()) throw std::runtime_error("no sample " + name);
  return out;
}
inline const std::vector<std::uint8_t>& sample_jpeg() {
  static const std::vector<std::uint8_t> file = whole_sample("image-baseline.jpg");  // 7,028 bytes
  return file;
}
inline const std::vector<std::uint8_t>& sample_png() {
  static const std::vector<std::uint8_t> file = whole_sample("image-rose.png");  // 56,459 bytes
  return file;
}
inline const std::vector<std::uint8_t>& sample_gif() {
  static const std::vector<std::uint8_t> file = whole_sample("image-rose.gif");  // 4,153 bytes
  return file;
}

// The log after the count line up to the separator before the statistics.
inline std::vector<std::string> entry_lines(const std::vector<std::string>& log) {
  auto from = log.begin();
  while (from != log.end() && from->find(" .CHK Dateien im VZ gefunden!") == std::string::npos) ++from;
  if (from != log.end()) ++from;
  return std::vector<std::string>(from, std::find(from, log.end(), "--------------------------"));
}

}  // namespace rekuper::testing
