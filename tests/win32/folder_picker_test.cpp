// The folder pickers over the shell's real folder browser, driven from a
// timer inside its modal loop.

#include "folder_picker.hpp"

#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <shlobj.h>

#include "main_window.hpp"
#include "win32_file_system.hpp"
#include "win32_temp_folder.hpp"
#include "window_test_support.hpp"

namespace rekuper {
namespace {

using win32::current_directory;

struct browser_seen {
  bool opened = false;
  POINT centre{};
  int visible_buttons = 0;
  std::wstring selected;
};

BOOL CALLBACK count_button(HWND child, LPARAM data) {
  if (::IsWindowVisible(child) && testing::class_of(child) == L"Button") ++*reinterpret_cast<int*>(data);
  return TRUE;
}

BOOL CALLBACK find_tree(HWND child, LPARAM data) {
  if (testing::class_of(child) == WC_TREEVIEWW) {
    *reinterpret_cast<HWND*>(data) = child;
    return FALSE;
  }
  return TRUE;
}

// The name the browser's folder tree shows for its selected folder.
std::wstring selected_name(HWND dialog) {
  HWND tree = nullptr;
  ::EnumChildWindows(dialog, find_tree, reinterpret_cast<LPARAM>(&tree));
  if (tree == nullptr) return {};
  const auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (item == nullptr) return {};
  wchar_t text[MAX_PATH] = {};
  TVITEMW info{};
  info.mask = TVIF_TEXT;
  info.hItem = item;
  info.pszText = text;
  info.cchTextMax = MAX_PATH;
  ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
  return text;
}

// The last part of a path ("tests" of "Z:\a\tests").
std::wstring leaf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

// One step: waits for the browser and for the folder it starts at (named
// `starts_at` in its tree, when given), notes what it shows, then presses
// the button `command` (IDOK or IDCANCEL).
std::function<bool()> answer_browser(browser_seen& seen, int command, std::wstring starts_at = {}) {
  return [&seen, command, starts_at, ticks = 0]() mutable {
    HWND dialog = testing::find_thread_dialog();
    if (dialog == nullptr) return false;
    ++ticks;
    if (!starts_at.empty() && selected_name(dialog) != starts_at && ticks < 100) return false;
    seen.opened = true;
    seen.selected = selected_name(dialog);
    RECT box;
    ::GetWindowRect(dialog, &box);
    seen.centre = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    ::EnumChildWindows(dialog, count_button, reinterpret_cast<LPARAM>(&seen.visible_buttons));
    ::PostMessageW(dialog, WM_COMMAND, command, 0);
    return true;
  };
}

// Wine's browser does not always find its way down a deep path in time, so
// the pickers work on shallow folders of the C: drive here.
std::wstring windows_folder() {
  wchar_t folder[MAX_PATH] = {};
  ::GetWindowsDirectoryW(folder, MAX_PATH);
  return folder;
}

struct shallow_current_folder {
  shallow_current_folder() : previous(current_directory()) { ::SetCurrentDirectoryW(windows_folder().c_str()); }
  ~shallow_current_folder() { ::SetCurrentDirectoryW(previous.c_str()); }
  std::wstring previous;
};

class FolderPicker : public ::testing::Test {
 protected:
  FolderPicker() : window(files) {
    ::ShowWindow(window.hwnd(), SW_SHOWNORMAL);
    testing::drain_messages();
  }
  shallow_current_folder current;  // before the window: the pickers start there
  win32::win32_file_system files;
  TfrmMain window;
};

TEST_F(FolderPicker, StartsAtItsOwnFolderIsCentredAndOnlyTheOutputPickerMakesFolders) {
  EXPECT_EQ(window.FolderDialog1.flags(), static_cast<UINT>(BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON));
  EXPECT_EQ(window.FolderDialog2.flags(), static_cast<UINT>(BIF_NEWDIALOGSTYLE));
  EXPECT_EQ(window.FolderDialog1.directory(), windows_folder());

  // Another folder than the current one.
  const std::wstring chosen = windows_folder().substr(0, 3) + L"users";
  window.FolderDialog1.set_directory(chosen);
  browser_seen input_seen, output_seen;
  {
    testing::timed_steps steps({answer_browser(input_seen, IDOK, leaf(chosen))});
    EXPECT_TRUE(window.FolderDialog1.execute(window.hwnd()));
  }
  EXPECT_TRUE(input_seen.opened);
  EXPECT_EQ(input_seen.selected, leaf(chosen));
  EXPECT_EQ(window.FolderDialog1.directory(), chosen);  // confirmed where it started
  RECT desktop;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  EXPECT_NEAR(input_seen.centre.x, (desktop.left + desktop.right) / 2, 1);
  EXPECT_NEAR(input_seen.centre.y, (desktop.top + desktop.bottom) / 2, 1);
  {
    testing::timed_steps steps({answer_browser(output_seen, IDCANCEL)});
    EXPECT_FALSE(window.FolderDialog2.execute(window.hwnd()));
  }
  // The output picker has one button more: the one for a new folder.
  EXPECT_EQ(output_seen.visible_buttons, input_seen.visible_buttons + 1);
  EXPECT_EQ(window.FolderDialog2.directory(), current_directory());  // a cancel changes nothing
}

// What a confirmed folder gives: its path, a drive's root with its
// backslash, nothing for a folder without a path. (Wine's shell makes no
// items of paths beyond MAX_PATH; the path is read without a length limit.)
TEST(FolderPickerPath, TheRootWithItsBackslashAndNothingForTheComputer) {
  testing::win32_temp_folder base;
  for (const std::wstring& folder : {base.wide(), windows_folder().substr(0, 3)}) {
    PIDLIST_ABSOLUTE item = ::ILCreateFromPathW(folder.c_str());
    ASSERT_NE(item, nullptr) << win32::to_utf8(folder);
    EXPECT_EQ(win32::file_system_path(item), folder);
    ::ILFree(item);
  }
  PIDLIST_ABSOLUTE computer = nullptr;
  ASSERT_EQ(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
  EXPECT_EQ(win32::file_system_path(computer), L"");
  ::ILFree(computer);
}

TEST_F(FolderPicker, AFolderThatWasDeletedStartsAtTheCurrentFolderAgain) {
  std::wstring gone;
  {
    testing::win32_temp_folder deleted;
    gone = deleted.wide();
  }
  window.FolderDialog2.set_directory(gone);
  browser_seen seen;
  testing::timed_steps steps({answer_browser(seen, IDOK, leaf(current_directory()))});
  EXPECT_TRUE(window.FolderDialog2.execute(window.hwnd()));
  EXPECT_EQ(window.FolderDialog2.directory(), current_directory());
}

TEST_F(FolderPicker, TheButtonAndF4OpenThePickersAndACancelKeepsTheText) {
  browser_seen first, second, third;
  {
    testing::timed_steps steps({answer_browser(first, IDOK, leaf(current_directory()))});
    ::SendMessageW(window.edtOutputVZ->button(), BM_CLICK, 0, 0);
  }
  EXPECT_TRUE(first.opened);
  EXPECT_EQ(window.edtOutputVZ->text(), current_directory());
  {
    testing::timed_steps steps({answer_browser(second, IDOK, leaf(current_directory()))});
    ::SendMessageW(window.edtInputVZ->hwnd(), WM_KEYDOWN, VK_F4, 0);
  }
  EXPECT_TRUE(second.opened);
  EXPECT_EQ(window.edtInputVZ->text(), current_directory());
  window.edtInputVZ->set_text(L"C:\\");
  {
    testing::timed_steps steps({answer_browser(third, IDCANCEL)});
    ::SendMessageW(window.edtInputVZ->hwnd(), WM_KEYDOWN, VK_F4, 0);
  }
  EXPECT_TRUE(third.opened);
  EXPECT_EQ(window.edtInputVZ->text(), L"C:\\");

  // Typing changes nothing.
  ::SendMessageW(window.edtInputVZ->hwnd(), WM_CHAR, 'x', 0);
  EXPECT_EQ(window.edtInputVZ->text(), L"C:\\");
}

}  // namespace
}  // namespace rekuper
