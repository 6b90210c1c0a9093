#include "edit_button.hpp"

#include <commctrl.h>

#include "window_class.hpp"
#include "window_fonts.hpp"

namespace rekuper::win32 {

namespace {
constexpr UINT_PTR subclass_id = 1;
constexpr int button_id = 1;
}  // namespace

edit_button::edit_button(HWND parent, int x, int y, int width, int height, int id) {
  edit_ = make_child(parent, L"EDIT", L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY | WS_CLIPCHILDREN, x,
                     y, width, height, id, WS_EX_CLIENTEDGE);
  button_ = make_child(edit_, L"BUTTON", L"...", WS_VISIBLE | BS_PUSHBUTTON, 0, 0, button_width, height, button_id);
  place_button();
  ::SetWindowSubclass(edit_, edit_procedure, subclass_id, reinterpret_cast<DWORD_PTR>(this));
}

void edit_button::place_button() {
  RECT client;
  ::GetClientRect(edit_, &client);
  ::MoveWindow(button_, client.right - button_width, 0, button_width, client.bottom, TRUE);
  // The text ends where the button begins.
  ::SendMessageW(edit_, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, button_width + 1));
}

std::wstring edit_button::text() const { return window_text(edit_); }

void edit_button::set_text(const std::wstring& text) { ::SetWindowTextW(edit_, text.c_str()); }

LRESULT CALLBACK edit_button::edit_procedure(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<edit_button*>(data);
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
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(window, edit_procedure, subclass_id);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(window, message, w, l);
}

}  // namespace rekuper::win32
