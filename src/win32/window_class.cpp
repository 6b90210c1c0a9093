/*
 * Creates child controls and reads window text for the windows of this module. A new control gets
 * the standard normal font straight after creation, since WM_SETFONT needs an existing window.
 */
#include "window_class.hpp"

#include <string>

#include "window_fonts.hpp"

namespace rekuper::win32 {

HINSTANCE module_instance() { return ::GetModuleHandleW(nullptr); }

HWND make_child(HWND parent, const wchar_t* window_class, const wchar_t* text, DWORD style, int x, int y, int width,
                int height, int id, DWORD ex_style) {
  // For a WS_CHILD window the menu parameter carries the control's id.
  HWND child = ::CreateWindowExW(ex_style, window_class, text, WS_CHILD | WS_CLIPSIBLINGS | style, x, y, width, height,
                                 parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module_instance(), nullptr);
  use_font(child, window_fonts::standard().of(ui::font_role::normal));
  return child;
}

std::wstring window_text(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  // One extra character for the terminating null: "abc" needs 4, and the resize below cuts back to
  // 3.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
  return text;
}

}  // namespace rekuper::win32
