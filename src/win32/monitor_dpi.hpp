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

}  // namespace rekuper::win32
