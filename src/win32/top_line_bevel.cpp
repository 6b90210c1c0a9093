/*
 * Makes a child window that paints a shadow row and a highlight row across its top and leaves the
 * rest to the class brush. One shared object serves all the bevels made here, so whatever differs
 * between them must be read from the window, as the width is.
 */
#include "top_line_bevel.hpp"

#include "window_class.hpp"

namespace rekuper::win32 {

namespace {

struct bevel {
  LRESULT handle(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_PAINT) {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window, &paint);
      RECT box;
      ::GetClientRect(window, &box);
      const RECT shadow{0, 0, box.right, 1};
      const RECT light{0, 1, box.right, 2};
      ::FillRect(dc, &shadow, ::GetSysColorBrush(COLOR_BTNSHADOW));
      ::FillRect(dc, &light, ::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      ::EndPaint(window, &paint);
      return 0;
    }
    // Hit tests pass on to a window beneath in the same thread, so the bevel takes no clicks.
    if (message == WM_NCHITTEST) return HTTRANSPARENT;
    return ::DefWindowProcW(window, message, w, l);
  }
};

bevel shared_bevel;  // the bevels keep no state

}  // namespace

HWND make_top_line_bevel(HWND parent, int x, int y, int width, int height) {
  const wchar_t* name = register_class<bevel>(L"RekuperBevel", 0, ::GetSysColorBrush(COLOR_BTNFACE), nullptr, nullptr);
  return ::CreateWindowExW(0, name, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width, height, parent, nullptr,
                           module_instance(), &shared_bevel);
}

}  // namespace rekuper::win32
