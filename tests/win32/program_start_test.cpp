// rekuper.exe itself: it starts with its main window and the hidden info
// window, and ends when the main window is closed.

#include <gtest/gtest.h>
#include <windows.h>

#include "window_expectations.hpp"
#include "window_test_support.hpp"

namespace rekuper {
namespace {

struct found_windows {
  DWORD process;
  HWND main = nullptr;
  HWND info = nullptr;
};

BOOL CALLBACK note_window(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<found_windows*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != found->process) return TRUE;
  if (testing::class_of(window) == L"TfrmMain") found->main = window;
  if (testing::class_of(window) == L"TfrmInfo") found->info = window;
  return TRUE;
}

TEST(ProgramStart, ShowsTheMainWindowKeepsInfoHiddenAndEndsOnClose) {
  std::wstring command = L"\"" + testing::windows_path(REKUPER_EXE) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(
      ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  ::WaitForInputIdle(process.hProcess, 20000);
  found_windows found{process.dwProcessId};
  for (int i = 0; i < 200 && (found.main == nullptr || !::IsWindowVisible(found.main)); ++i) {
    ::Sleep(50);
    ::EnumWindows(note_window, reinterpret_cast<LPARAM>(&found));
  }
  ASSERT_NE(found.main, nullptr);
  EXPECT_TRUE(::IsWindowVisible(found.main));
  EXPECT_EQ(testing::text_of(found.main), testing::main_caption);
  ASSERT_NE(found.info, nullptr);
  EXPECT_FALSE(::IsWindowVisible(found.info));

  ::PostMessageW(found.main, WM_CLOSE, 0, 0);
  EXPECT_EQ(::WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
  DWORD exit_code = 1;
  ::GetExitCodeProcess(process.hProcess, &exit_code);
  EXPECT_EQ(exit_code, 0u);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
}

}  // namespace
}  // namespace rekuper
