/*
 * Finds the pixel density for a window, a point or the whole system, and works out window frames
 * for a given density. A window's density is sought in steps: the window itself, its monitor, the
 * screen's LOGPIXELSY, then 96; the other lookups enter further down that chain. Calls that older
 * Windows versions lack are fetched at run time through calls(), so the program still starts
 * without them, and a null pointer there means the call is missing.
 */
#include "monitor_dpi.hpp"

namespace rekuper::win32 {

namespace {

// The calls of newer Windows versions, looked up once.
struct newer_calls {
  UINT(WINAPI* dpi_for_window)(HWND) = nullptr;                             // user32, Windows 10 1607
  BOOL(WINAPI* adjust_for_dpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;  // user32, Windows 10 1607
  HRESULT(WINAPI* dpi_for_monitor)(HMONITOR, int, UINT*, UINT*) = nullptr;  // shcore, Windows 8.1

  newer_calls() {
    if (HMODULE user = ::GetModuleHandleW(L"user32.dll")) {
      dpi_for_window = reinterpret_cast<decltype(dpi_for_window)>(
          reinterpret_cast<void*>(::GetProcAddress(user, "GetDpiForWindow")));
      adjust_for_dpi = reinterpret_cast<decltype(adjust_for_dpi)>(
          reinterpret_cast<void*>(::GetProcAddress(user, "AdjustWindowRectExForDpi")));
    }
    // shcore stays loaded for the program's life once it is asked for.
    if (HMODULE shcore = ::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
      dpi_for_monitor = reinterpret_cast<decltype(dpi_for_monitor)>(
          reinterpret_cast<void*>(::GetProcAddress(shcore, "GetDpiForMonitor")));
  }
};

// The lookup runs on first use, not at program start; C++ initialises a local static once even
// when threads race for it.
const newer_calls& calls() {
  static const newer_calls found;
  return found;
}

constexpr int effective_dpi = 0;  // MDT_EFFECTIVE_DPI

int dpi_of_monitor(HMONITOR monitor) {
  UINT x = 0, y = 0;
  if (calls().dpi_for_monitor != nullptr && monitor != nullptr &&
      SUCCEEDED(calls().dpi_for_monitor(monitor, effective_dpi, &x, &y)) && y > 0)
    return static_cast<int>(y);
  return system_dpi();
}

}  // namespace

int system_dpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// GetDpiForWindow answers 0 for an invalid window, which leads to the monitor just as a missing
// call does.
int dpi_of_window(HWND window) {
  if (calls().dpi_for_window != nullptr)
    if (const UINT dpi = calls().dpi_for_window(window); dpi > 0) return static_cast<int>(dpi);
  return dpi_of_monitor(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
}

int dpi_at(POINT point) { return dpi_of_monitor(::MonitorFromPoint(point, MONITOR_DEFAULTTOPRIMARY)); }

void adjust_window_rect(RECT& rect, DWORD style, bool menu, DWORD ex_style, int dpi) {
  if (calls().adjust_for_dpi != nullptr &&
      calls().adjust_for_dpi(&rect, style, menu ? TRUE : FALSE, ex_style, static_cast<UINT>(dpi)))
    return;
  ::AdjustWindowRectEx(&rect, style, menu ? TRUE : FALSE, ex_style);
}

SIZE window_size(int width, int height, DWORD style, bool menu, DWORD ex_style, int dpi) {
  RECT frame{0, 0, width, height};
  adjust_window_rect(frame, style, menu, ex_style, dpi);
  // The frame grows outward from the client area, so left and top can be negative: {-8, -31, 808,
  // 608} around 800 x 600 gives 816 x 639.
  return {frame.right - frame.left, frame.bottom - frame.top};
}

// The rectangle belongs to the message, so this must run while WM_DPICHANGED is still being
// handled.
void take_suggested_rect(HWND window, LPARAM suggested) {
  const auto* rect = reinterpret_cast<const RECT*>(suggested);
  ::SetWindowPos(window, nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace rekuper::win32
