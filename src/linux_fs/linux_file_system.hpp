#pragma once
// The file system of a run on Linux and other POSIX systems.
//
// Folders: a run's folders are held open (held_folders.hpp) and every one
// below a folder text is entered by its name from the folder above it,
// never through a symbolic link; the output folder's text is looked at anew
// for each file (an lstat of its path, opened again where it names another
// folder than the one held).
// Listing: every entry whose name ends in ".chk" in any letter case,
// whatever kind it is, sorted bytewise; a failing read of the folder ends
// the listing with its error and keeps the names read before it.
// Examination: non-blocking open, only regular files (after symlinks); the
// file is read up to the size it had when it was opened.
// Copy (linux_copy.cpp): all or nothing. The copy is made in a file without
// a name in the output folder (O_TMPFILE) and linked to the target name once
// complete, or, where the file system has no such files, under a hidden
// temporary name after the target (temporary_names.hpp) renamed to it. It
// replaces a target that was there before the run, never one that this run
// wrote (under any spelling, on a folder that ignores case). It copies the
// file examined, from its own descriptor, up to the size it had when it was
// examined, and fails when the file was written to meanwhile; it keeps holes,
// and keeps permission bits and times where the file system allows.
// Move (linux_move.cpp): never replaces. Across file systems, and for an
// entry that is a symlink, it copies the examined file, flushes the copy,
// gives it the target name, and removes the source by the one removal
// procedure (source_removal.hpp). Where neither an exclusive rename nor a
// hard link exists (exFAT, FAT through FUSE), the target name is first
// reserved by creating it exclusively, and the file is renamed over that
// reservation; what a run killed in between leaves, the next one takes up.
// At the end of a run the output file system is flushed once.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.hpp"
#include "held_folders.hpp"
#include "os_calls.hpp"
#include "source_removal.hpp"
#include "written_files.hpp"

namespace rekuper {

class linux_file_system : public file_system {
 public:
  explicit linux_file_system(os_calls& calls = system_calls())
      : calls_(calls), held_(calls, places()), removal_(calls) {}

  // By path: the folder of the path as a folder text, the last name as
  // the entry.
  folder_listing list_chk_entries(const std::string& folder) override;
  folder_listing_with_subfolders list_with_subfolders(const std::string& folder) override;
  folder_listing list_other_files(const std::string& folder) override;
  open_outcome open_for_reading(const std::string& path) override;
  int copy_file(const std::string& source, const std::string& target) override;
  int copy_examined(std::unique_ptr<open_file> examined, const std::string& source, const std::string& target) override;
  int move_file(const std::string& source, const std::string& target) override;
  int move_examined(std::unique_ptr<open_file> examined, const std::string& source, const std::string& target) override;

  // By folder number: through descriptors of the folders (held_folders).
  folder_listing list_folder(folder_ref folder) override;
  folder_listing_with_subfolders list_folder_with_subfolders(folder_ref folder) override;
  folder_listing list_folder_other_files(folder_ref folder) override;
  std::optional<folder_id> identify(folder_ref folder) override;
  open_outcome open_entry(folder_ref folder, const std::string& name) override;
  file_facts facts_of_entry(folder_ref folder, const std::string& name) override;
  int make_subfolder(folder_ref parent, const std::string& name) override;
  int look_at_folder(folder_ref folder) override { return held_.enter_anew(folder).error(); }
  int restore_leftover(folder_ref folder, const std::string& hidden, std::string& name) override;
  // Copies from the examined file's own descriptor.
  transfer_outcome copy_entry(std::unique_ptr<open_file> examined, folder_ref from, const std::string& name,
                              folder_ref to, const std::string& target) override;
  transfer_outcome move_entry(std::unique_ptr<open_file> examined, folder_ref from, const std::string& name,
                              folder_ref to, const std::string& target) override;

  // Whole files (linux_whole_files.cpp).
  transfer_outcome copy_entry_range(open_file& examined, folder_ref from, const std::string& name,
                                    std::int64_t offset, std::int64_t length, folder_ref to, const std::string& target,
                                    bool replace) override;
  transfer_outcome copy_joined(std::span<const joined_stretch> stretches, folder_ref to, const std::string& target,
                               bool replace) override;
  // A rename (never replacing) on one file system of a file with one link,
  // then ftruncate of the renamed file, checked to be the one examined, and
  // its access and modification times set back.
  transfer_outcome move_entry_cut(std::unique_ptr<open_file>& examined, folder_ref from, const std::string& name,
                                  folder_ref to, const std::string& target, std::int64_t length) override;
  // The one removal procedure (source_removal.hpp).
  transfer_outcome remove_entry(std::unique_ptr<open_file> examined, folder_ref from, const std::string& name) override;
  int remove_output(folder_ref to, const std::string& target) override;

  void begin_run() override;
  void end_run() override { held_.clear(); }
  int flush_output() override;

  // For the options of a run and its report (linux_output_files.cpp).
  std::optional<folder_id> identify_folder(const std::string& path) override;
  file_facts entry_facts(const std::string& path) override;
  // fstatfs: FAT and exFAT through the kernel's drivers with their cluster
  // size (f_bsize), NTFS by the kernel's magic; through FUSE the volume
  // cannot be told and is unknown.
  folder_volume volume_of(folder_ref folder) override;
  std::optional<std::int64_t> entry_size(folder_ref folder, const std::string& name) override;
  int make_folder(const std::string& path) override;
  // A hidden temporary file in the same folder, flushed, renamed over path.
  int write_whole_file(const std::string& path, std::string_view content) override;
  int write_whole_file_in_pieces(const std::string& path, const piece_maker& make) override;
  std::string full_path(const std::string& path) override;


 private:
  class temporary_file;
  struct source_file {
    int fd;
    const struct stat& status;  // when it was opened for examination
    // The stretch copied: from offset (where fd stands), length bytes (all
    // of it to the size the file had when it was examined where negative).
    std::int64_t offset = 0;
    std::int64_t length = -1;
    byte_sink* sink = nullptr;  // takes the bytes as they are copied
  };
  // A folder and an entry's name in it.
  struct place {
    int folder;
    const std::string& name;
  };
  enum class publishing { replace, exclusive };

  transfer_outcome move(const source_file* examined, folder_ref from, const std::string& name, folder_ref to,
                        const std::string& target);
  transfer_outcome move_across(const source_file& in, place source, place target, folder_ref to);
  int flush_folder(int folder);
  int rename_exclusive(place from, place to, bool& linked);
  // The sources one after another into one new file; its times and mode
  // those of the first.
  int copy_through_temporary(std::span<const source_file> sources, place target, folder_ref to, publishing how,
                             std::vector<std::string>& cleared);
  std::vector<std::string> clear_leftovers(place target);
  int publish_replacing(temporary_file& temporary, place target, folder_ref to);
  int check_replaceable(place target, folder_ref to, bool& exists);
  bool written_this_run(place target, folder_ref to, const struct stat& existing);
  os_result open_written_on(dev_t device);
  bool folder_has_exact_name(int folder, std::string_view name);
  bool anonymous_files_offered();
  int make_temporary(int folder, const std::string& target, std::optional<temporary_file>& made);
  int name_temporary(int folder, const std::string& target, temporary_file& temporary);
  int copy_contents(const source_file& in, int out, std::int64_t out_start = 0);
  int copy_range(int in, int out, std::int64_t length, std::int64_t& copied);
  int copy_plain(int in, int out, std::int64_t length, std::int64_t& copied, byte_sink* sink = nullptr);
  int show_bytes(const source_file& in);
  std::string next_temporary_name(std::string_view target, int attempt);
  void record_written(folder_ref to, const std::string& target, const struct stat& status);
  template <typename Accept>
  folder_listing read_folder(folder_ref folder, Accept accept, std::vector<std::string>* subfolders = nullptr);
  template <typename Accept>
  folder_listing read_open_folder(int folder, Accept accept, std::vector<std::string>* subfolders);

  os_calls& calls_;
  held_folders held_;
  source_removal removal_;
  std::vector<std::byte> directory_buffer_;
  std::vector<std::uint8_t> copy_buffer_;
  std::string process_id_;  // part of every temporary name
  bool proc_checked_ = false;
  bool proc_offered_ = false;
  written_files written_;                                          // by this run
  std::map<folder_ref, std::set<std::string>> written_names_;      // by folder, for the flush
  std::map<dev_t, folder_ref> written_devices_;  // a folder of each file system written to
};

}  // namespace rekuper
