/*
 * Makes the fonts of the window design at a given scale and measures text in them. A window_fonts
 * object owns its fonts, so windows that were given a handle from it need it to stay alive.
 */
#include "window_fonts.hpp"

#include "wide_text.hpp"

namespace rekuper::win32 {

namespace {

font_object make_font(const ui::font_design& design, const layout_scale& scale) {
  const std::wstring face = to_wide(design.face);
  // A negative height asks for the character height without internal leading; a positive one would
  // mean the whole cell.
  return font_object(::CreateFontW(-scale(design.pixel_height), 0, 0, 0, design.bold ? FW_BOLD : FW_NORMAL, FALSE,
                                   design.underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
}

}  // namespace

// of() indexes by the role's number, so this order must match the enumeration.
window_fonts::window_fonts(const layout_scale& scale)
    : fonts_{make_font(ui::font(ui::font_role::normal), scale), make_font(ui::font(ui::font_role::title), scale),
             make_font(ui::font(ui::font_role::link), scale), make_font(ui::font(ui::font_role::bar), scale)} {}

const window_fonts& window_fonts::standard() {
  static const window_fonts fonts{layout_scale()};
  return fonts;
}

SIZE text_extent(HFONT font, const std::wstring& text) {
  SIZE size{0, 0};
  HDC dc = ::GetDC(nullptr);
  {
    // The inner block ends the selection before the DC is released.
    const selected use(dc, font);
    RECT box{0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    size.cx = box.right - box.left;
    size.cy = box.bottom - box.top;
  }
  ::ReleaseDC(nullptr, dc);
  return size;
}

}  // namespace rekuper::win32
