#pragma once
// The level colours of a progress bar: the two colours of its gradient for
// the percentage it shows (below 70, 70 to 89, 90 to 99, 100). Shared by the
// window layers, each of which draws the gradient its own way.

#include <cstdint>

namespace rekuper {

struct rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

struct level_gradient {
  rgb from;
  rgb to;
};

inline constexpr int level1_percent = 70;
inline constexpr int level2_percent = 90;

constexpr level_gradient gradient_for_percent(int percent) {
  if (percent >= 100) return {{0xFF, 0x00, 0x00}, {0xFF, 0xCA, 0xCA}};
  if (percent >= level2_percent) return {{0xFF, 0xA9, 0x53}, {0xFF, 0xD3, 0xA8}};
  if (percent >= level1_percent) return {{0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xCA}};
  return {{0x00, 0xFF, 0x00}, {0xE1, 0xFF, 0xE1}};
}

}  // namespace rekuper
