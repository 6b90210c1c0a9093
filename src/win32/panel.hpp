#pragma once
// A panel: a plain area in the button face colour with a raised bevel of
// one pixel (light at the top and left, shadow at the bottom and right).
// It hands what its controls tell their parent (commands, colours,
// notifications) on to the window it belongs to, so that the window's
// handlers see every control as if it were its own.

#include <windows.h>

namespace rekuper::win32 {

class panel {
 public:
  panel(HWND parent, const RECT& place);
  panel(const panel&) = delete;
  panel& operator=(const panel&) = delete;

  HWND hwnd() const { return window_; }

  LRESULT handle(HWND window, UINT message, WPARAM w, LPARAM l);

 private:
  HWND window_ = nullptr;
};

}  // namespace rekuper::win32
