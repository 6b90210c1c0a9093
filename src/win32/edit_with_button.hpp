#pragma once
// An edit with a push button at its right end: a read-only edit in the
// window colour whose button raises the click callback; so does F4 in the
// edit when neither Ctrl nor Alt is held.

#include <windows.h>

#include <functional>
#include <string>

namespace rekuper::win32 {

class edit_with_button {
 public:
  edit_with_button(HWND parent, const RECT& place, int id, const std::wstring& button_caption, int button_width);
  edit_with_button(const edit_with_button&) = delete;
  edit_with_button& operator=(const edit_with_button&) = delete;

  HWND hwnd() const { return edit_; }
  HWND button() const { return button_; }

  std::wstring text() const;
  void set_text(const std::wstring& text);

  // The button's width, for a window that scales itself anew.
  void set_button_width(int width);

  // OnClickBtn.
  std::function<void()> on_click_button;

 private:
  static LRESULT CALLBACK edit_procedure(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR self);
  void place_button();

  HWND edit_ = nullptr;
  HWND button_ = nullptr;
  int button_width_;
};

}  // namespace rekuper::win32
