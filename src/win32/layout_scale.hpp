#pragma once
// From the design's pixels (96 pixels per inch) to the screen's: every
// place, size and font height of the windows goes through one of these, so
// that a window made for another pixel density multiplies them all alike.

#include <windows.h>

#include "window_design.hpp"

namespace rekuper::win32 {

class layout_scale {
 public:
  static constexpr int design_dpi = 96;

  explicit layout_scale(int dpi = design_dpi) : dpi_(dpi) {}

  int dpi() const { return dpi_; }
  int operator()(int pixels) const { return ::MulDiv(pixels, dpi_, design_dpi); }
  RECT operator()(const ui::place& where) const {
    const int left = (*this)(where.left), top = (*this)(where.top);
    return {left, top, left + (*this)(where.width), top + (*this)(where.height)};
  }

 private:
  int dpi_;
};

}  // namespace rekuper::win32
