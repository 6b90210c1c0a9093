#pragma once
// The file system of a run on Linux and other POSIX systems.
//
// Listing: every entry whose name ends in ".chk" in any letter case,
// whatever kind it is, sorted bytewise; a failing read of the folder ends
// the listing with its error and keeps the names read before it.
// Examination: non-blocking open, only regular files (after symlinks); the
// file is read up to the size it had when it was opened.
// Copy: a small file to a free name is written under that name and removed
// again on any failure; a bigger one is made without a name in the output
// folder (O_TMPFILE) and linked to the target name once complete, so that a
// run stopped half-way leaves nothing; an existing target is replaced by a
// rename from a hidden temporary name (which is also the way where the file
// system has no O_TMPFILE). Keeps permission bits and times.
// Move: never replaces; across file systems, and for an entry that is a
// symlink, it copies, flushes and links the copy to the target name before
// the source is removed.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.hpp"
#include "os_calls.hpp"

namespace rekuper {

class linux_file_system : public file_system {
 public:
  explicit linux_file_system(os_calls& calls = system_calls()) : calls_(calls) {}

  folder_listing list_chk_entries(const std::string& folder) override;
  open_outcome open_for_reading(const std::string& path) override;
  int copy_file(const std::string& source, const std::string& target) override;
  // Copies from the examined file's own descriptor.
  int copy_examined(std::unique_ptr<open_file> examined, const std::string& source, const std::string& target) override;
  int move_file(const std::string& source, const std::string& target) override;

  // The prefix of every temporary file this class makes in an output folder.
  static constexpr std::string_view temporary_prefix = ".rekuper-";

  // Files of at most this many bytes are copied in place to a free target
  // name (tests lower it to have every copy go through a temporary file).
  static constexpr std::int64_t default_small_copy_limit = std::int64_t{1} << 20;
  void set_small_copy_limit(std::int64_t bytes) { small_copy_limit_ = bytes; }

 private:
  class temporary_file;
  int copy_through_temporary(const std::string& source, const std::string& target, bool replace);
  int copy_through_temporary(int in, const struct stat& status, const std::string& target, bool replace);
  std::optional<int> copy_in_place(int in, const struct stat& status, const std::string& target);
  bool anonymous_files_offered();
  int make_temporary(const std::string& folder, std::optional<temporary_file>& made);
  int name_temporary(const std::string& folder, temporary_file& temporary);
  int copy_contents(int in, int out, std::int64_t expected_size);
  int copy_plain(int in, int out);
  std::string next_temporary_name(const std::string& folder);

  os_calls& calls_;
  std::vector<std::byte> directory_buffer_;
  std::vector<std::uint8_t> copy_buffer_;
  std::string process_id_;  // part of every temporary name
  unsigned temporary_counter_ = 0;
  std::int64_t small_copy_limit_ = default_small_copy_limit;
  bool proc_checked_ = false;
  bool proc_offered_ = false;
};

// True when name ends in ".chk" in any letter case.
bool has_chk_suffix(std::string_view name);

}  // namespace rekuper
