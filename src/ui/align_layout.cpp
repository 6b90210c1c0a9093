/*
 * Docks controls to the top and bottom edges of a rectangle in list order, then gives client
 * controls the space left between. Hidden controls get a place but use up no room.
 */
#include "align_layout.hpp"

#include <algorithm>

namespace rekuper::ui {

std::vector<place> align_controls(std::span<const aligned_control> controls, place inner) {
  std::vector<place> places(controls.size());
  int top = inner.top;
  int bottom = inner.top + std::max(0, inner.height);
  const int width = std::max(0, inner.width);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const aligned_control& control = controls[i];
    const int height = std::max(0, control.height);
    if (control.align == alignment::top) {
      places[i] = {inner.left, top, width, height};
      if (control.shown) top += height;
    } else if (control.align == alignment::bottom) {
      // With bottom at 100, shown heights 20 and 10 start at 80 and 70.
      places[i] = {inner.left, bottom - height, width, height};
      if (control.shown) bottom -= height;
    }
  }
  // A second pass, since edge controls later in the list still shrink the middle.
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i].align == alignment::client) places[i] = {inner.left, top, width, std::max(0, bottom - top)};
  return places;
}

}  // namespace rekuper::ui
