// The window tests run as the program does: OLE and COM in the
// single-threaded apartment and the common controls, before any window.

#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <gtest/gtest.h>
#include <ole2.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const HRESULT ole = ::OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  const int result = RUN_ALL_TESTS();
  if (SUCCEEDED(ole)) ::OleUninitialize();
  return result;
}
