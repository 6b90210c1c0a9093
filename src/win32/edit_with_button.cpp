#include "edit_with_button.hpp"

#include <commctrl.h>

#include "window_class.hpp"
#include "window_fonts.hpp"

namespace rekuper::win32 {

namespace {
constexpr UINT_PTR subclass_id = 1;
constexpr int button_id = 1;
}  // namespace

edit_with_button::edit_with_button(HWND parent, const RECT& place, int id, const std::wstring& button_caption,
                                   int button_width)
    : button_width_(button_width) {
  const int width = place.right - place.left, height = place.bottom - place.top;
  edit_ = make_child(parent, L"EDIT", L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY | WS_CLIPCHILDREN,
                     place.left, place.top, width, height, id, WS_EX_CLIENTEDGE);
  button_ = make_child(edit_, L"BUTTON", button_caption.c_str(), WS_VISIBLE | BS_PUSHBUTTON, 0, 0, button_width, height,
                       button_id);
  place_button();
  ::SetWindowSubclass(edit_, edit_procedure, subclass_id, reinterpret_cast<DWORD_PTR>(this));
}

void edit_with_button::place_button() {
  RECT client;
  ::GetClientRect(edit_, &client);
  ::MoveWindow(button_, client.right - button_width_, 0, button_width_, client.bottom, TRUE);
  // The text ends where the button begins.
  ::SendMessageW(edit_, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, button_width_ + 1));
}

void edit_with_button::set_button_width(int width) {
  button_width_ = width;
  place_button();
}

std::wstring edit_with_button::text() const { return window_text(edit_); }

void edit_with_button::set_text(const std::wstring& text) { ::SetWindowTextW(edit_, text.c_str()); }

LRESULT CALLBACK edit_with_button::edit_procedure(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                                  DWORD_PTR data) {
  auto* self = reinterpret_cast<edit_with_button*>(data);
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(w) == button_id && HIWORD(w) == BN_CLICKED) {
        if (self->on_click_button) self->on_click_button();
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (w == VK_F4 && (::GetKeyState(VK_CONTROL) & 0x8000) == 0 && (::GetKeyState(VK_MENU) & 0x8000) == 0) {
        if (self->on_click_button) self->on_click_button();
        return 0;
      }
      break;
    case WM_SIZE:
      self->place_button();
      break;
    case WM_PAINT: {
      // An edit's painting may cover the windows inside it (Wine's edit of
      // the common controls 6 does): the button is painted after it.
      const LRESULT result = ::DefSubclassProc(window, message, w, l);
      ::RedrawWindow(self->button_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      return result;
    }
    case WM_PRINTCLIENT: {
      // A button of the common controls 6 has its parent print the
      // background behind it first; the edit would print its text over the
      // button's place, so that background is the window colour alone.
      RECT box;
      ::GetClientRect(window, &box);
      ::FillRect(reinterpret_cast<HDC>(w), &box, ::GetSysColorBrush(COLOR_WINDOW));
      return 0;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(window, edit_procedure, subclass_id);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(window, message, w, l);
}

}  // namespace rekuper::win32
