#pragma once
// The Windows implementation of file_system, over the wide-character calls:
// names and paths are UTF-8 in the engine and UTF-16 towards the system.

#include "file_system.hpp"

namespace rekuper::win32 {

class win32_file_system : public file_system {
 public:
  // FindFirstFileW/FindNextFileW over "FOLDER\*.CHK", every attribute
  // admitted; only names whose long form ends in ".chk" (any case) count,
  // not those matched through a short alias; sorted bytewise as UTF-8. A
  // folder without a matching entry is empty; a missing one is a failure.
  folder_listing list_chk_entries(const std::string& folder) override;

  // CreateFileW: read access, no sharing, existing files only. A folder
  // gives EISDIR, anything but a disk file error_not_regular; a file held
  // open by another program fails with the sharing violation.
  open_outcome open_for_reading(const std::string& path) override;

  // CopyFileW to a temporary name in the target's folder, then MoveFileExW
  // with MOVEFILE_REPLACE_EXISTING; the temporary file never stays behind.
  int copy_file(const std::string& source, const std::string& target) override;

  // MoveFileW: never replaces an existing target, moves across volumes.
  int move_file(const std::string& source, const std::string& target) override;

  // Windows errors in German where known, else in the system's words.
  std::string error_text(int error) const override;
};

}  // namespace rekuper::win32
