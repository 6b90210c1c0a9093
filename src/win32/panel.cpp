#include "panel.hpp"

#include "window_class.hpp"

namespace rekuper::win32 {

panel::panel(HWND parent, const RECT& place) {
  const wchar_t* name = register_class<panel>(L"RekuperPanel", CS_HREDRAW | CS_VREDRAW,
                                              ::GetSysColorBrush(COLOR_BTNFACE), nullptr, nullptr);
  window_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, name, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                              place.left, place.top, place.right - place.left, place.bottom - place.top, parent,
                              nullptr, module_instance(), this);
}

LRESULT panel::handle(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return ::SendMessageW(::GetAncestor(window, GA_ROOT), message, w, l);
    case WM_CLOSE:
      // Escape in a multi-line edit asks its parent to close, as if that
      // were a dialog; a panel is no window of its own to close.
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window, &paint);
      RECT box;
      ::GetClientRect(window, &box);
      ::DrawEdge(dc, &box, BDR_RAISEDINNER, BF_RECT);
      ::EndPaint(window, &paint);
      return 0;
    }
    default:
      return ::DefWindowProcW(window, message, w, l);
  }
}

}  // namespace rekuper::win32
