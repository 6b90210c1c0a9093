/*
 * Runs the shell's folder browser and turns the confirmed item into a plain path. execute keeps
 * the filter and the browse_state on its own stack and passes the state through lParam, so
 * browse_callback can install the filter and select the start folder while SHBrowseForFolderW is
 * still running. The item list that comes back goes through file_system_path, and only a non-empty
 * result replaces directory_.
 */
#include "folder_picker.hpp"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "long_path.hpp"

namespace rekuper::win32 {

namespace {

// INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
// as a folder.
bool is_folder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void centre_on_desktop(HWND dialog) {
  RECT box, desktop;
  ::GetWindowRect(dialog, &box);
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  const int width = box.right - box.left, height = box.bottom - box.top;
  // The work area need not start at 0, so its left edge is added: from 100 to 1900 with a dialog
  // 400 wide, x is 100 + (1800 - 400) / 2 = 800.
  const int x = desktop.left + (desktop.right - desktop.left - width) / 2;
  const int y = desktop.top + (desktop.bottom - desktop.top - height) / 2;
  ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Shows hidden and system folders (FOUND.000 of a disk check is one),
// whatever Explorer shows: the browser enumerates with these flags.
class show_hidden_folders final : public IFolderFilter {
 public:
  // Hands out the pointer without AddRef, which the constant counts below allow.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == IID_IUnknown || id == IID_IFolderFilter) {
      *object = static_cast<IFolderFilter*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives as long as the browser that uses it (on the stack of execute).
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE ShouldShow(IShellFolder*, PCIDLIST_ABSOLUTE, PCUITEMID_CHILD) override { return S_OK; }
  // The flags come in with the browser's own choice, so ours are added and none is cleared.
  HRESULT STDMETHODCALLTYPE GetEnumFlags(IShellFolder*, PCIDLIST_ABSOLUTE, HWND*, DWORD* flags) override {
    *flags |= SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN | SHCONTF_INCLUDESUPERHIDDEN;
    return S_OK;
  }
};

struct browse_state {
  const wchar_t* start;
  show_hidden_folders* filter;
};

int CALLBACK browse_callback(HWND dialog, UINT message, LPARAM argument, LPARAM data) {
  const auto* state = reinterpret_cast<const browse_state*>(data);
  if (message == BFFM_IUNKNOWN && argument != 0) {
    IFolderFilterSite* site = nullptr;
    if (SUCCEEDED(reinterpret_cast<IUnknown*>(argument)->QueryInterface(IID_IFolderFilterSite,
                                                                        reinterpret_cast<void**>(&site)))) {
      site->SetFilter(state->filter);
      site->Release();
    }
  }
  // TRUE tells the browser that the selection is a path string, not an item list.
  if (message == BFFM_INITIALIZED) {
    ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(state->start));
    centre_on_desktop(dialog);
  }
  return 0;
}

}  // namespace

std::wstring file_system_path(PCIDLIST_ABSOLUTE item) {
  wchar_t* name = nullptr;
  if (FAILED(::SHGetNameFromIDList(item, SIGDN_FILESYSPATH, &name)) || name == nullptr) return {};
  // display_path copies the text, so the shell's buffer can be freed straight after. Of the
  // trimmed forms, "D:\data\" becomes "D:\data", while "D:\" has just three characters and stays.
  std::wstring text = display_path(name);
  ::CoTaskMemFree(name);
  // The root of a drive keeps its backslash, other folders have none.
  while (text.size() > 3 && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
  return text;
}

std::wstring current_directory() {
  // With no buffer the call returns the size including the terminating zero, the second call the
  // length without it: for "C:\Work" 8, then 7. The resize drops the spare zero.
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
  show_hidden_folders filter;
  // The state points into directory_, so that string must not change until the browser has
  // returned.
  const browse_state state{directory_.c_str(), &filter};
  info.lpfn = browse_callback;
  info.lParam = reinterpret_cast<LPARAM>(&state);
  PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
  if (chosen == nullptr) return false;
  const std::wstring path = file_system_path(chosen);
  ::CoTaskMemFree(chosen);
  if (path.empty()) return false;
  directory_ = path;
  return true;
}

}  // namespace rekuper::win32
