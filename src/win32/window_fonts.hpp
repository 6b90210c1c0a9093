#pragma once
// The fonts of the windows, in pixels as designed at 96 pixels per inch:
// Tahoma -11 (8 pt) for everything, Tahoma -27 bold for the product name,
// the same -11 underlined for links, Verdana -13 (10 pt) in the level bars.

#include <windows.h>

#include <string>

#include "gdi_object.hpp"

namespace rekuper::win32 {

struct window_fonts {
  font_object normal;
  font_object title;
  font_object link;
  font_object bar;

  static const window_fonts& get();  // made once, for the program's life
};

// Width and height of text in a font (as a label sizes itself).
SIZE text_extent(HFONT font, const std::wstring& text);

// Gives a window its font without redrawing it.
inline void use_font(HWND window, HFONT font) {
  ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

}  // namespace rekuper::win32
