#pragma once
// The pixel density of the screen a window stands on. The calls for it came
// with later Windows versions (per monitor from Windows 8.1, per window from
// Windows 10); where they are missing, the system's density serves.

#include <windows.h>

namespace rekuper::win32 {

// The density (pixels per inch) of the monitor a window stands on.
int dpi_of_window(HWND window);

// The density of the monitor that holds the point, or of the primary one.
int dpi_at(POINT point);

// The density of the system: the screen's LOGPIXELSY.
int system_dpi();

// AdjustWindowRectEx for a window at that density (its caption, borders and
// menu bar drawn for it, under per-monitor awareness).
void adjust_window_rect(RECT& rect, DWORD style, bool menu, DWORD ex_style, int dpi);

// The size of a window whose client area is width x height at that density.
SIZE window_size(int width, int height, DWORD style, bool menu, DWORD ex_style, int dpi);

// For WM_DPICHANGED: puts the window into the rectangle that Windows
// suggests (the message's lParam) for the new density.
void take_suggested_rect(HWND window, LPARAM suggested);

}  // namespace rekuper::win32
