#pragma once
// Places the aligned controls of one parent as the VCL aligns them: in
// their order, those aligned to the top are stacked down from the top of
// the parent's inner area and those aligned to the bottom up from its
// bottom, each across the whole width with its own height; the one aligned
// to the client gets what is left. Hidden controls take no room. No size
// comes out below 0.

#include <span>
#include <vector>

#include "window_design.hpp"

namespace rekuper::ui {

struct aligned_control {
  alignment align;  // top, bottom or client
  int height;       // for top and bottom
  bool shown;
};

// The places in `inner`, one for each control, in their order (a hidden
// control's place is where it would go if shown now).
std::vector<place> align_controls(std::span<const aligned_control> controls, place inner);

}  // namespace rekuper::ui
