#pragma once
// The fonts of the windows, one for each font role of the design (Tahoma
// 8 pt for every text, 20 pt bold for the product name, underlined for the
// links, Verdana 10 pt in the level bars), at the heights of a layout scale.

#include <windows.h>

#include <array>
#include <string>

#include "gdi_object.hpp"
#include "layout_scale.hpp"
#include "window_design.hpp"

namespace rekuper::win32 {

class window_fonts {
 public:
  explicit window_fonts(const layout_scale& scale);

  HFONT of(ui::font_role role) const { return fonts_[static_cast<std::size_t>(role)].get(); }

  // The fonts at the design's own scale, made once for the program's life.
  static const window_fonts& standard();

 private:
  std::array<font_object, 4> fonts_;
};

// Width and height of text in a font (as a label sizes itself).
SIZE text_extent(HFONT font, const std::wstring& text);

// Gives a window its font without redrawing it.
inline void use_font(HWND window, HFONT font) {
  ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

}  // namespace rekuper::win32
