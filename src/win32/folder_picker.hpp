#pragma once
// A folder picker over the shell's folder browser (SHBrowseForFolderW in
// its new, resizable style), owned by the window, moved to the centre of
// the desktop as it opens, with no instruction text and the shell's own
// caption. It shows hidden and system folders whatever Explorer shows, so
// that the hidden FOUND.000 of a disk check can be picked, and takes
// folders of any path length. Each picker remembers its own folder: the
// process's current folder at first, afterwards the folder last confirmed
// in it. (The Linux program's picker has the same interface over Qt's file
// dialog.)

#include <windows.h>
// after windows.h
#include <shtypes.h>

#include <string>

namespace rekuper::win32 {

class folder_picker {
 public:
  // Whether the browser offers a button for a new folder.
  enum class new_folder { offered, not_offered };

  explicit folder_picker(new_folder option);

  // Shows the browser, starting at directory(). True only when the user
  // confirmed a folder with a file-system path; directory() is then that
  // path (a drive's root as "C:\", other folders without a trailing
  // backslash). A cancel, a folder without a path or a failure inside the
  // browser gives false and leaves directory() as it was.
  bool execute(HWND owner);

  const std::wstring& directory() const { return directory_; }
  void set_directory(const std::wstring& folder) { directory_ = folder; }

  bool offers_new_folder() const { return option_ == new_folder::offered; }

  // The browser's flags (BIF_*), as execute passes them.
  UINT flags() const;

 private:
  new_folder option_;
  std::wstring directory_;
};

// The file-system path of a folder of the shell, of any length, in the form
// the user writes ("C:\\" for a drive's root, other folders without a
// trailing backslash); empty for a folder without one (the computer, the
// network).
std::wstring file_system_path(PCIDLIST_ABSOLUTE item);

// The process's current folder, as the browser takes it.
std::wstring current_directory();

}  // namespace rekuper::win32
