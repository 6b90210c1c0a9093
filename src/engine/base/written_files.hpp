#pragma once
// What one run has written below its output folders: the identities of the
// files (device and file number) and their paths below the output folder's
// text. A copy asks it before it replaces a target, so that on a folder
// that does not tell upper from lower case (FAT, exFAT, NTFS)
// A/PIC0000.CHK.jpg and a/pic0000.chk.jpg of one run never become one file.
// Some file systems (FAT through FUSE) give a file another number for each
// spelling of its name; there the paths tell, compared with every name
// folded to one letter case (name_case.hpp).
//
// Compact for runs of many thousand files: the identities in an open hash
// table, each path once as its names' bytes, found by a 64-bit hash of its
// folded names and confirmed against them on a hit.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rekuper {

struct file_identity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  friend bool operator==(const file_identity&, const file_identity&) = default;
};

class written_files {
 public:
  void clear();
  bool empty() const { return added_ == 0; }

  // A file this run wrote below the output folder text `output`: the names
  // of its path below it, the file's own last.
  void add(std::string_view output, std::span<const std::string> names, const file_identity& identity);

  bool has(const file_identity& identity) const;
  // The path below output that this run wrote and that differs from names
  // at most in letter case (the very names included); none when none.
  std::optional<std::vector<std::string>> written_as(std::string_view output, std::span<const std::string> names) const;

 private:
  struct path_entry {
    std::uint64_t hash;
    std::uint32_t output;  // in outputs_
    std::uint32_t at;      // in names_: each name and a NUL, then a NUL
  };
  std::optional<std::size_t> find_path(std::uint32_t output, std::span<const std::string> folded,
                                       std::uint64_t hash) const;
  std::optional<std::uint32_t> output_index(std::string_view output) const;
  void grow_identities();
  void grow_paths();

  std::vector<file_identity> identities_;  // open hash table; a zero identity marks a free slot
  std::size_t identity_count_ = 0;         // in the table
  std::size_t added_ = 0;
  bool zero_identity_ = false;        // the one identity the table cannot hold
  std::vector<std::string> outputs_;  // the output folder texts written below
  std::vector<path_entry> paths_;
  std::vector<std::uint32_t> path_slots_;  // open hash table of paths_ indexes + 1; 0 marks a free slot
  std::string names_;
};

}  // namespace rekuper
