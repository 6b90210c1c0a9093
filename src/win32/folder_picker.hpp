#pragma once
// A folder picker over the shell's folder browser (SHBrowseForFolderW in
// its new, resizable style), owned by the window, moved to the centre of
// the desktop as it opens, with no instruction text and the shell's own
// caption. Each picker remembers its own folder: the process's current
// folder at first, afterwards the folder last confirmed in it.

#include <windows.h>

#include <string>

namespace rekuper::win32 {

class folder_picker {
 public:
  // new_folder_button: whether the browser offers a button for a new folder.
  explicit folder_picker(bool new_folder_button);

  // Shows the browser, starting at directory(). True only when the user
  // confirmed a folder with a file-system path; directory() is then that
  // path (a drive's root as "C:\", other folders without a trailing
  // backslash). A cancel, a folder without a path or a failure inside the
  // browser gives false and leaves directory() as it was.
  bool execute(HWND owner);

  const std::wstring& directory() const { return directory_; }
  void set_directory(std::wstring directory) { directory_ = std::move(directory); }

  // The browser's flags (BIF_*), as execute passes them.
  UINT flags() const;

 private:
  bool new_folder_button_;
  std::wstring directory_;
};

// The process's current folder, as the browser takes it.
std::wstring current_directory();

}  // namespace rekuper::win32
