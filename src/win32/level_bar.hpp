#pragma once
// The level-coloured progress bar: white with a grey border whose corners
// are arcs of a 6 x 6 ellipse, filled from the left with a gradient in the
// colours of the level that the percentage reaches (below 70, 70 to 89,
// 90 to 99, 100), the percentage and "%" centred on it in the font it is
// given (WM_SETFONT).
// The range and the position are 64-bit; a position outside the range is
// held at the nearer bound.

#include <windows.h>

#include <string>

#include "bar_range.hpp"
#include "run_view.hpp"

namespace rekuper::win32 {

struct level_colours {
  COLORREF from;
  COLORREF to;
};
level_colours colours_for_percent(int percent);

class level_bar : public progress_bar {
 public:
  level_bar(HWND parent, const RECT& place, bool visible);
  level_bar(const level_bar&) = delete;
  level_bar& operator=(const level_bar&) = delete;

  HWND hwnd() const { return window_; }

  void set_min(std::int64_t value) override;
  void set_max(std::int64_t value) override;
  void set_position(std::int64_t value) override;
  std::int64_t position() const override { return range_.position; }
  void set_visible(bool visible) override;

  std::int64_t min() const { return range_.min; }
  std::int64_t max() const { return range_.max; }
  bool visible() const { return ::IsWindowVisible(window_) != FALSE; }
  int percent() const { return range_.percent(); }
  std::wstring text() const { return std::to_wstring(percent()) + L"%"; }

  // The size of the ellipse whose arcs round the corners, in pixels.
  void set_corner(int ellipse);

  // Called after the bar was shown or hidden, so that the window can
  // arrange its controls anew.
  void on_visibility_change(void (*callback)(void*), void* context) {
    callback_ = callback;
    context_ = context;
  }

  LRESULT handle(HWND window, UINT message, WPARAM w, LPARAM l);

 private:
  void changed();
  void paint(HDC dc) const;

  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  int corner_;
  bar_range range_{0, 100, 0};
  int drawn_percent_ = -1;
  long drawn_fill_ = -1;
  void (*callback_)(void*) = nullptr;
  void* context_ = nullptr;
};

}  // namespace rekuper::win32
