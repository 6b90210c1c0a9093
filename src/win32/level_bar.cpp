/*
 * Draws a percentage bar in a child window of its own. The setters store into range_ and end in
 * changed(), which invalidates the window only if the fill or the percentage differs from what was
 * last painted. WM_PAINT then draws the bar through paint() and records both values for the next
 * comparison. fill_width serves all three places, so they must pass it the same inner width, the
 * client width less 2.
 */
#include "level_bar.hpp"

#include "bar_levels.hpp"
#include "gdi_object.hpp"
#include "window_class.hpp"

namespace rekuper::win32 {

namespace {

COLORREF colour(ui::rgb c) { return RGB(c.red, c.green, c.blue); }

// The width of the fill within an inner width.
long fill_width(const bar_range& range, long inner) {
  // An empty or reversed range, a position at the minimum and a bar without inner pixels all give
  // no fill; this also keeps the division below from a zero divisor. Otherwise the result is cut
  // to whole pixels: position 50 in 0 to 200 with 98 inner pixels gives 24.5, so 24.
  if (range.max <= range.min || range.position <= range.min || inner <= 0) return 0;
  const long double part =
      static_cast<long double>(range.position - range.min) / static_cast<long double>(range.max - range.min);
  return static_cast<long>(static_cast<long double>(inner) * part);
}

void vertical_gradient(HDC dc, const RECT& box, COLORREF top, COLORREF bottom) {
  const int height = box.bottom - box.top;
  for (int y = 0; y < height; ++y) {
    // Runs from 0 in the first row to 255 in the last, so both end colours are met exactly; a
    // single row takes the top colour and avoids dividing by zero. With 11 rows, row 5 has t =
    // 127, and a channel going from 200 to 100 becomes 200 - 49 = 151.
    const int t = height > 1 ? y * 255 / (height - 1) : 0;
    auto mix = [t](int a, int b) { return a + (b - a) * t / 255; };
    const COLORREF colour = RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
                                mix(GetBValue(top), GetBValue(bottom)));
    const brush_object brush(::CreateSolidBrush(colour));
    const RECT line{box.left, box.top + y, box.right, box.top + y + 1};
    ::FillRect(dc, &line, brush.get());
  }
}

}  // namespace

level_colours colours_for_percent(int percent) {
  const ui::bar_level& level = ui::level_for_percent(percent);
  return {colour(level.from), colour(level.to)};
}

level_bar::level_bar(HWND parent, const RECT& place, bool visible) : corner_(ui::bar_corner_ellipse) {
  // The class styles repaint the whole bar on a resize, as the border and the centred text both
  // depend on its size.
  const wchar_t* name =
      register_class<level_bar>(L"RekuperLevelBar", CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
  window_ =
      ::CreateWindowExW(0, name, L"", WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0), place.left, place.top,
                        place.right - place.left, place.bottom - place.top, parent, nullptr, module_instance(), this);
}

void level_bar::set_corner(int ellipse) {
  // Invalidates directly, since changed() compares just fill and percentage and would miss a new
  // corner.
  corner_ = ellipse;
  ::InvalidateRect(window_, nullptr, FALSE);
}

void level_bar::set_min(std::int64_t value) {
  range_.set_min(value);
  changed();
}
void level_bar::set_max(std::int64_t value) {
  range_.set_max(value);
  changed();
}
void level_bar::set_position(std::int64_t value) {
  range_.set_position(value);
  changed();
}

void level_bar::set_visible(bool visible) {
  // A request for the state that visible() already reports ends here, so the callback does not
  // arrange the window again for nothing.
  if (visible == this->visible()) return;
  ::ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
  if (callback_ != nullptr) callback_(context_);
}

void level_bar::changed() {
  // Repaint only when what is drawn changes: the percentage or the fill.
  RECT box;
  ::GetClientRect(window_, &box);
  // Many steps of a long run end here without a repaint: with 300 inner pixels and a range of 0 to
  // 1000000, positions 500000 and 500100 both fill 150 pixels.
  const long fill = fill_width(range_, box.right - 2);
  if (fill == drawn_fill_ && percent() == drawn_percent_) return;
  ::InvalidateRect(window_, nullptr, FALSE);
}

void level_bar::paint(HDC target) const {
  RECT box;
  ::GetClientRect(window_, &box);
  const int width = box.right, height = box.bottom;
  // Drawn off screen, then copied: no flicker while a run moves the bar.
  HDC dc = ::CreateCompatibleDC(target);
  const gdi_object<HBITMAP> bitmap(::CreateCompatibleBitmap(target, width, height));
  {
    // The inner block puts the old bitmap back before the context is deleted, and the bitmap
    // itself goes last, because GDI objects must not be deleted while selected.
    const selected use_bitmap(dc, bitmap.get());
    // Outside the rounded corners the parent shows.
    ::FillRect(dc, &box, ::GetSysColorBrush(COLOR_BTNFACE));
    // The region leaves out its right and bottom edges, hence the extra pixel each way.
    const gdi_object<HRGN> shape(::CreateRoundRectRgn(0, 0, width + 1, height + 1, corner_, corner_));
    const brush_object background(::CreateSolidBrush(colour(ui::bar_background)));
    ::FillRgn(dc, shape.get(), background.get());
    const long fill = fill_width(range_, width - 2);
    // The clip keeps the square-ended gradient inside the rounded corners. It is lifted again
    // before the border, which is drawn over the fill.
    if (fill > 0) {
      ::SelectClipRgn(dc, shape.get());
      const level_colours colours = colours_for_percent(percent());
      vertical_gradient(dc, RECT{1, 1, 1 + fill, height - 1}, colours.from, colours.to);
      ::SelectClipRgn(dc, nullptr);
    }
    const brush_object border(::CreateSolidBrush(colour(ui::bar_border)));
    ::FrameRgn(dc, shape.get(), border.get(), 1, 1);
    const selected use_font(dc, font_ != nullptr ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, colour(ui::bar_text));
    const std::wstring label = text();
    RECT text_box = box;
    ::DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text_box,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  }
  ::DeleteDC(dc);
}

LRESULT level_bar::handle(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_ERASEBKGND:
      // Reports the background as erased; paint() covers the whole client area, and erasing first
      // would flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint_info;
      HDC dc = ::BeginPaint(window, &paint_info);
      paint(dc);
      ::EndPaint(window, &paint_info);
      RECT box;
      ::GetClientRect(window, &box);
      drawn_fill_ = fill_width(range_, box.right - 2);
      drawn_percent_ = percent();
      return 0;
    }
    case WM_SIZE:
      // No fill is ever -1, so the next setter call repaints whatever its value.
      drawn_fill_ = -1;
      return ::DefWindowProcW(window, message, w, l);
    case WM_SETFONT:
      // The font is borrowed: this class does not delete it, so it must outlive its use here.
      font_ = reinterpret_cast<HFONT>(w);
      if (LOWORD(l) != 0) ::InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    default:
      return ::DefWindowProcW(window, message, w, l);
  }
}

}  // namespace rekuper::win32
