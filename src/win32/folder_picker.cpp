#include "folder_picker.hpp"

#include <objbase.h>
#include <shlobj.h>

namespace rekuper::win32 {

namespace {

bool is_folder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void centre_on_desktop(HWND dialog) {
  RECT box, desktop;
  ::GetWindowRect(dialog, &box);
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  const int width = box.right - box.left, height = box.bottom - box.top;
  const int x = desktop.left + (desktop.right - desktop.left - width) / 2;
  const int y = desktop.top + (desktop.bottom - desktop.top - height) / 2;
  ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CALLBACK browse_callback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
    centre_on_desktop(dialog);
  }
  return 0;
}

// A path from the shell's folder list, or empty for one without.
std::wstring path_of(PIDLIST_ABSOLUTE item) {
  wchar_t path[MAX_PATH * 2] = {};
  if (!::SHGetPathFromIDListW(item, path)) return {};
  std::wstring text = path;
  // The root of a drive keeps its backslash, other folders have none.
  while (text.size() > 3 && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
  return text;
}

}  // namespace

std::wstring current_directory() {
  const DWORD length = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring text(length, L'\0');
  const DWORD got = ::GetCurrentDirectoryW(length, text.data());
  text.resize(got);
  return text;
}

folder_picker::folder_picker(new_folder option) : option_(option), directory_(current_directory()) {}

UINT folder_picker::flags() const {
  return BIF_NEWDIALOGSTYLE | (offers_new_folder() ? 0u : static_cast<UINT>(BIF_NONEWFOLDERBUTTON));
}

bool folder_picker::execute(HWND owner) {
  if (!is_folder(directory_)) directory_ = current_directory();
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = nullptr;
  info.ulFlags = flags();
  info.lpfn = browse_callback;
  info.lParam = reinterpret_cast<LPARAM>(directory_.c_str());
  PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
  if (chosen == nullptr) return false;
  const std::wstring path = path_of(chosen);
  ::CoTaskMemFree(chosen);
  if (path.empty()) return false;
  directory_ = path;
  return true;
}

}  // namespace rekuper::win32
