// The edits' "..." buttons as the user sees them: drawn when the window is
// shown, and still drawn after the edit got a text and lost the focus (with
// the common controls 6 an edit's painting can cover the button inside it).

#include <gtest/gtest.h>
#include <windows.h>

#include <set>

#include "main_window.hpp"
#include "win32_file_system.hpp"
#include "window_test_support.hpp"

namespace rekuper {
namespace {

// The colours on the screen across the middle of a window.
std::set<COLORREF> colours_across(HWND window) {
  RECT box;
  ::GetWindowRect(window, &box);
  std::set<COLORREF> seen;
  HDC screen = ::GetDC(nullptr);
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) seen.insert(::GetPixel(screen, x, y));
  ::ReleaseDC(nullptr, screen);
  return seen;
}

class EditWithButton : public ::testing::Test {
 protected:
  ~EditWithButton() override {
    testing::drain_messages();
    MSG quit;  // the window posts WM_QUIT when it goes
    while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  win32::win32_file_system files;
  TfrmMain window{files};
};

TEST_F(EditWithButton, TheButtonStaysDrawnThroughTextAndFocusChanges) {
  ::ShowWindow(window.hwnd(), SW_SHOWNORMAL);
  ::UpdateWindow(window.hwnd());
  testing::drain_messages();
  HWND input = window.edtInputVZ->button(), output = window.edtOutputVZ->button();
  EXPECT_GE(colours_across(input).size(), 2u);  // a frame, a face, the dots: not one plain area
  EXPECT_GE(colours_across(output).size(), 2u);

  window.edtInputVZ->set_text(L"C:\\FOUND.000");
  ::SetFocus(window.edtInputVZ->hwnd());
  testing::drain_messages();
  ::SetFocus(window.Button2);
  testing::drain_messages();
  EXPECT_GE(colours_across(input).size(), 2u);
  EXPECT_EQ(colours_across(input), colours_across(output));  // both look alike
}

}  // namespace
}  // namespace rekuper
