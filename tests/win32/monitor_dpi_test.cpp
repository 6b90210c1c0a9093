// The density of the screen as the windows learn it, at the density the
// test runs at (run_at_dpi.sh sets it; 96 otherwise).

#include "monitor_dpi.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

namespace rekuper {
namespace {

int expected_dpi() {
  const char* dpi = std::getenv("REKUPER_TEST_DPI");
  return dpi != nullptr ? std::atoi(dpi) : 96;
}

TEST(MonitorDpi, WindowsTheMonitorAndTheSystemStandAtTheScreensDensity) {
  HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(win32::dpi_of_window(window), expected_dpi());
  ::DestroyWindow(window);
  EXPECT_EQ(win32::dpi_at({0, 0}), expected_dpi());
  EXPECT_EQ(win32::system_dpi(), expected_dpi());
}

TEST(MonitorDpi, TheFrameOfAWindowGrowsWithTheDensity) {
  const DWORD style = WS_OVERLAPPEDWINDOW;
  RECT at_96{0, 0, 474, 405}, at_144{0, 0, 474, 405};
  win32::adjust_window_rect(at_96, style, true, 0, 96);
  win32::adjust_window_rect(at_144, style, true, 0, 144);
  EXPECT_LT(at_96.top, 0);
  EXPECT_LT(at_144.top, at_96.top);  // caption and menu bar drawn larger
  EXPECT_GE(at_144.right - at_144.left, at_96.right - at_96.left);
}

}  // namespace
}  // namespace rekuper
