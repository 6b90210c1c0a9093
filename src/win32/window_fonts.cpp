#include "window_fonts.hpp"

namespace rekuper::win32 {

namespace {

font_object make_font(int height, int weight, bool underline, const wchar_t* face) {
  return font_object(::CreateFontW(height, 0, 0, 0, weight, FALSE, underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, face));
}

}  // namespace

const window_fonts& window_fonts::get() {
  static const window_fonts fonts{
      make_font(-11, FW_NORMAL, false, L"Tahoma"),
      make_font(-27, FW_BOLD, false, L"Tahoma"),
      make_font(-11, FW_NORMAL, true, L"Tahoma"),
      make_font(-13, FW_NORMAL, false, L"Verdana"),
  };
  return fonts;
}

SIZE text_extent(HFONT font, const std::wstring& text) {
  SIZE size{0, 0};
  HDC dc = ::GetDC(nullptr);
  {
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
