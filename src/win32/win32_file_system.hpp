#pragma once
// The Windows implementation of file_system, over the wide-character calls:
// names and paths are UTF-8 in the engine and UTF-16 towards the system.
// Paths of MAX_PATH characters or more go to the system in the extended
// form (long_path.hpp); drive paths and shares (\\server\share) alike.

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "file_system.hpp"
#include "held_folder_handles.hpp"
#include "written_files.hpp"

namespace rekuper::win32 {

// The volume format of a file system's name as GetVolumeInformationW gives it.
volume_format format_of_volume(std::wstring_view name);

class win32_file_system : public file_system {
 public:
  win32_file_system() : held_(places()) {}

  // FindFirstFileW/FindNextFileW over "FOLDER\*.CHK", every attribute
  // admitted; only names whose long form ends in ".chk" (any case) count,
  // not those matched through a short alias; sorted bytewise as UTF-8. A
  // folder without a matching entry is empty; a missing one is a failure.
  folder_listing list_chk_entries(const std::string& folder) override;
  // The same over "FOLDER\*", with the names of its subfolders; junctions
  // and symbolic links are not taken as folders.
  folder_listing_with_subfolders list_with_subfolders(const std::string& folder) override;
  // The same over "FOLDER\*", the names of its files that are no entries.
  folder_listing list_other_files(const std::string& folder) override;
  // Volume serial number and file index (GetFileInformationByHandle).
  std::optional<folder_id> identify_folder(const std::string& path) override;

  // CreateFileW: read access, no sharing, existing files only. A folder
  // gives EISDIR, anything but a disk file error_not_regular; a file held
  // open by another program fails with the sharing violation.
  open_outcome open_for_reading(const std::string& path) override;

  // Copies into a hidden temporary file in the target's folder, then
  // MoveFileExW with MOVEFILE_REPLACE_EXISTING; the temporary file never
  // stays behind, a target that this run wrote is never replaced, and on a
  // removable drive each copy is flushed before it is closed. The copy keeps
  // the source's read-only attribute; a read-only target loses it for the
  // rename and gets it back if the rename fails.
  int copy_file(const std::string& source, const std::string& target) override;
  // From the examined handle, up to the size the file had when it was opened.
  int copy_examined(std::unique_ptr<open_file> examined, const std::string& source, const std::string& target) override;

  // Never replaces an existing target: a rename on one volume; to another
  // volume a copy of the source held open by nobody else, then the source
  // deleted through that handle.
  int move_file(const std::string& source, const std::string& target) override;

  // By folder number: every folder of the run held open (held_folder_handles)
  // while it is used, then by its path as above.
  folder_listing list_folder(folder_ref folder) override;
  folder_listing_with_subfolders list_folder_with_subfolders(folder_ref folder) override;
  folder_listing list_folder_other_files(folder_ref folder) override;
  std::optional<folder_id> identify(folder_ref folder) override;
  open_outcome open_entry(folder_ref folder, const std::string& name) override;
  file_facts facts_of_entry(folder_ref folder, const std::string& name) override;
  int make_subfolder(folder_ref parent, const std::string& name) override;
  int look_at_folder(folder_ref folder) override { return held_.enter_anew(folder); }
  transfer_outcome copy_entry(std::unique_ptr<open_file> examined, folder_ref from, const std::string& name,
                              folder_ref to, const std::string& target) override;
  transfer_outcome move_entry(std::unique_ptr<open_file> examined, folder_ref from, const std::string& name,
                              folder_ref to, const std::string& target) override;

  int remove_output(folder_ref to, const std::string& target) override;
  // A stretch of the examined handle, as copy_entry copies all of it.
  transfer_outcome copy_entry_range(open_file& examined, folder_ref from, const std::string& name, std::int64_t offset,
                                    std::int64_t length, folder_ref to, const std::string& target,
                                    bool replace) override;
  // The stretches of several examined handles, one after another, as
  // copy_entry_range copies one.
  transfer_outcome copy_joined(std::span<const joined_stretch> stretches, folder_ref to, const std::string& target,
                               bool replace) override;
  // On one volume, for a file of one link and no reparse point: the
  // examined handle let go, MoveFileExW without replacing, then the file
  // under its new name (the same file index) cut with SetEndOfFile and its
  // times set back; a failed cut renames it back.
  transfer_outcome move_entry_cut(std::unique_ptr<open_file>& examined, folder_ref from, const std::string& name,
                                  folder_ref to, const std::string& target, std::int64_t length) override;
  // The examined handle let go, the source opened again for deleting,
  // shared with nobody, and deleted through that handle when its file
  // index, size and time are those examined.
  transfer_outcome remove_entry(std::unique_ptr<open_file> examined, folder_ref from, const std::string& name) override;

  void begin_run() override;
  void end_run() override { held_.clear(); }

  // Windows errors in German where known, else in the system's words.
  std::string error_text(int error) const override;

  file_facts entry_facts(const std::string& path) override;
  // GetVolumeInformationW names the file system (FAT, FAT32, exFAT, NTFS);
  // on FAT and exFAT GetDiskFreeSpaceW gives the cluster size (sectors per
  // cluster times bytes per sector).
  folder_volume volume_of(folder_ref folder) override;
  // GetFileAttributesExW; folders, devices and reparse points have none.
  std::optional<std::int64_t> entry_size(folder_ref folder, const std::string& name) override;
  int make_folder(const std::string& path) override;
  // A temporary file in the same folder, flushed, then MoveFileExW with
  // MOVEFILE_REPLACE_EXISTING.
  int write_whole_file(const std::string& path, std::string_view content) override;
  // GetFullPathNameW.
  std::string full_path(const std::string& path) override;

 private:
  folder_listing read_folder(const std::string& folder, std::vector<std::string>* subfolders,
                             bool other_files = false);
  struct handle_stretch {
    HANDLE in;
    std::int64_t offset;
    std::int64_t size;
  };
  int copy_from(HANDLE in, std::int64_t offset, std::int64_t size, folder_ref to, const std::string& target,
                bool exclusive);
  int copy_stretches(std::span<const handle_stretch> stretches, folder_ref to, const std::string& target,
                     bool exclusive);
  int move_by_name(folder_ref from, const std::string& name, folder_ref to, const std::string& target);
  bool written_this_run(folder_ref to, const std::string& target, const file_identity& existing);
  void record_written(folder_ref to, const std::string& target, const file_identity& identity);

  held_folder_handles held_;
  written_files written_;  // by this run
  std::vector<std::uint8_t> buffer_;
};

}  // namespace rekuper::win32
