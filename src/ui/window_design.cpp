#include "window_design.hpp"

#include <stdexcept>
#include <string>

namespace rekuper::ui {

namespace {

// Tahoma 8 pt for every text, the product name in 20 pt bold, the links
// underlined; the bars' percentage in Verdana 10 pt.
constexpr font_design fonts[] = {
    {.face = "Tahoma", .pixel_height = 11},
    {.face = "Tahoma", .pixel_height = 27, .bold = true},
    {.face = "Tahoma", .pixel_height = 11, .underline = true},
    {.face = "Verdana", .pixel_height = 13},
};

}  // namespace

const font_design& font(font_role role) { return fonts[static_cast<int>(role)]; }

const control_design& control(const window_design& window, std::string_view name) {
  for (const control_design& design : window.controls)
    if (design.name == name) return design;
  throw std::out_of_range("no control " + std::string(name) + " in " + std::string(window.name));
}

}  // namespace rekuper::ui
