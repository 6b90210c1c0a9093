#pragma once
// An edit with a push button at its right end: a read-only edit in the
// window colour whose button ("...", 16 pixels wide) raises the click
// callback; so does F4 in the edit when neither Ctrl nor Alt is held.

#include <windows.h>

#include <functional>
#include <string>

namespace rekuper::win32 {

class edit_button {
 public:
  static constexpr int button_width = 16;

  edit_button(HWND parent, int x, int y, int width, int height, int id);
  edit_button(const edit_button&) = delete;
  edit_button& operator=(const edit_button&) = delete;

  HWND hwnd() const { return edit_; }
  HWND button() const { return button_; }

  std::wstring text() const;
  void set_text(const std::wstring& text);

  // OnClickBtn.
  std::function<void()> on_click_button;

 private:
  static LRESULT CALLBACK edit_procedure(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR self);
  void place_button();

  HWND edit_ = nullptr;
  HWND button_ = nullptr;
};

}  // namespace rekuper::win32
