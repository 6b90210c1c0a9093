#pragma once
// The look of the level-coloured progress bars: the two colours of the fill's
// gradient for the level that the percentage reaches, the border and the
// corners. Both window layers draw the bar their own way from these.

#include "colour.hpp"

namespace rekuper::ui {

struct bar_level {
  int from_percent;  // the level starts at this percentage
  rgb from;          // the gradient's colour at the top
  rgb to;            // and at the bottom
};

// In rising order: below 70, 70 to 89, 90 to 99, 100.
inline constexpr bar_level bar_levels[] = {
    {0, {0x00, 0xFF, 0x00}, {0xE1, 0xFF, 0xE1}},
    {70, {0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xCA}},
    {90, {0xFF, 0xA9, 0x53}, {0xFF, 0xD3, 0xA8}},
    {100, {0xFF, 0x00, 0x00}, {0xFF, 0xCA, 0xCA}},
};

inline constexpr rgb bar_border{0x80, 0x80, 0x80};
inline constexpr rgb bar_background{0xFF, 0xFF, 0xFF};
inline constexpr rgb bar_text{0x00, 0x00, 0x00};
// The corners are arcs of an ellipse of this width and height.
inline constexpr int bar_corner_ellipse = 6;

// The level that a percentage reaches.
constexpr const bar_level& level_for_percent(int percent) {
  const bar_level* reached = &bar_levels[0];
  for (const bar_level& level : bar_levels)
    if (percent >= level.from_percent) reached = &level;
  return *reached;
}

}  // namespace rekuper::ui
