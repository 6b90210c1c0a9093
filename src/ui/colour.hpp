#pragma once
// A colour of the design: red, green and blue, 0 to 255 each.

#include <cstdint>

namespace rekuper::ui {

struct rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  friend constexpr bool operator==(const rgb&, const rgb&) = default;
};

}  // namespace rekuper::ui
