#pragma once
// A file system in memory for runs that a real disk cannot easily show:
// refused opens, read errors at chosen offsets, copies and moves that fail
// part-way, a full output folder, folders on different devices. It behaves
// like a sound implementation: a failed copy or move changes nothing, so
// every file's bytes stay at its source or at its target, which tests check
// through content().

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.hpp"
#include "memory_file.hpp"

namespace rekuper::testing {

class fake_file_system : public file_system {
 public:
  enum class kind { file, folder, fifo, dangling_link };
  using bytes = std::vector<std::uint8_t>;

  // --- contents ---
  void add_folder(const std::string& path, int device = 0) {
    const std::string folder = normal(path);
    if (folder_of(folder) != folder && folders_.count(folder_of(folder))) entries_[folder] = {kind::folder, {}, 0, {}};
    folders_[folder] = device;
  }
  // A file added anew under a path is another file (a new stamp).
  void add_file(const std::string& path, bytes content) {
    entries_[normal(path)] = {kind::file, std::move(content), 0, {}, ++stamps_};
  }
  // A file of `size` bytes, each made by `fill` when it is read (files of
  // many GiB); its copies of stretches are made the same way.
  void add_generated_file(const std::string& path, std::int64_t size, std::function<std::uint8_t(std::int64_t)> fill) {
    entries_[normal(path)] = {kind::file, {}, size, std::move(fill)};
  }
  void add_special(const std::string& path, kind what) {
    if (what == kind::folder) {
      add_folder(path, device_of(folder_of(normal(path))));
      return;
    }
    entries_[normal(path)] = {what, {}, 0, {}};
  }

  // --- faults ---
  void refuse_open(const std::string& path, int error = EACCES) { refused_[normal(path)] = error; }
  // Any read of the file that touches `offset` fails.
  void fail_read_at(const std::string& path, std::int64_t offset, int error = EIO) {
    read_faults_[normal(path)] = {offset, error};
  }
  // A copy of this source stops half-way with `error`.
  void fail_copy(const std::string& source, int error = EIO) { copy_faults_[normal(source)] = error; }
  // A move of this source crosses file systems and fails once the copy is made.
  void fail_move_after_copy(const std::string& source, int error = EIO) { move_faults_[normal(source)] = error; }
  // Listing `folder` fails with `error` after `names_before` of its names.
  void fail_listing(const std::string& folder, int error, std::size_t names_before = 0) {
    listing_faults_[normal(folder)] = {names_before, error};
  }
  // Making this folder fails with `error`.
  void fail_make_folder(const std::string& path, int error = EACCES) { make_folder_faults_[normal(path)] = error; }
  // The files in `folder` may hold at most `capacity` bytes together.
  void set_capacity(const std::string& folder, std::int64_t capacity) { capacity_[normal(folder)] = capacity; }
  // A copy of a stretch to this target fails with `error`, leaving nothing.
  void fail_range_copy(const std::string& target, int error = EIO) { range_faults_[normal(target)] = error; }
  // The cut after the move of this source fails with `error`; the file gets
  // its old name back.
  void fail_cut(const std::string& source, int error = EIO) { cut_faults_[normal(source)] = error; }
  // Removing this source after its copies fails with `error`.
  void fail_removal(const std::string& source, int error = error_source_changed) {
    removal_faults_[normal(source)] = error;
  }
  // The file has more links than its entry (a cut in place is not made).
  void add_link(const std::string& path) { linked_.insert(normal(path)); }
  // Called between a move and its cut: a test that throws here ends the
  // run as a kill would.
  std::function<void()> between_move_and_cut;
  // The volume that folder lies on (unknown unless set).
  void set_volume(const std::string& folder, folder_volume volume) { volumes_[normal(folder)] = volume; }
  // Called with the path of every open for examination.
  std::function<void(const std::string&)> on_open;

  // --- what is there ---
  std::optional<bytes> content(const std::string& path) const {
    const auto found = entries_.find(normal(path));
    if (found == entries_.end() || found->second.what != kind::file || found->second.fill) return std::nullopt;
    return found->second.content;
  }
  // The size of a file (generated ones too).
  std::optional<std::int64_t> size_of(const std::string& path) const {
    const auto found = entries_.find(normal(path));
    if (found == entries_.end() || found->second.what != kind::file) return std::nullopt;
    return found->second.size();
  }
  std::uint8_t byte_at(const std::string& path, std::int64_t offset) const {
    return entries_.at(normal(path)).byte_at(offset);
  }
  bool exists(const std::string& path) const { return entries_.count(normal(path)) > 0; }
  // Every entry name directly in folder, sorted.
  std::vector<std::string> names_in(const std::string& folder) const {
    std::vector<std::string> names;
    const std::string where = normal(folder);
    for (const auto& [path, entry] : entries_)
      if (folder_of(path) == where && path != where) names.push_back(path.substr(where.size() + 1));
    return names;
  }

  int listings = 0;
  int opens = 0;
  int copies = 0;
  int moves = 0;
  int folders_made = 0;
  int range_copies = 0;
  int joined_copies = 0;
  int cuts = 0;
  int removals = 0;
  int output_removals = 0;  // outputs this run wrote and took back
  int volume_looks = 0;
  int size_looks = 0;

  // --- file_system ---
  folder_listing list_chk_entries(const std::string& folder) override {
    ++listings;
    folder_listing listing;
    if (!folders_.count(normal(folder))) {
      listing.error = entries_.count(normal(folder)) ? ENOTDIR : ENOENT;
      return listing;
    }
    const auto fault = listing_faults_.find(normal(folder));
    for (const std::string& name : names_in(folder)) {
      if (!takes_entry(name)) continue;
      if (fault != listing_faults_.end() && listing.names.size() == fault->second.first) {
        listing.error = fault->second.second;
        break;
      }
      listing.names.push_back(name);  // names_in is sorted bytewise already
    }
    return listing;
  }

  folder_listing_with_subfolders list_with_subfolders(const std::string& folder) override {
    folder_listing_with_subfolders listed{list_chk_entries(folder), {}};
    if (listed.listing.error == 0)
      for (const std::string& name : names_in(folder))
        if (folders_.count(normal(folder) + "/" + name)) listed.subfolders.push_back(name);
    return listed;
  }

  folder_listing list_other_files(const std::string& folder) override {
    folder_listing listing;
    if (!folders_.count(normal(folder))) {
      listing.error = ENOENT;
      return listing;
    }
    for (const std::string& name : names_in(folder)) {
      const auto found = entries_.find(normal(folder) + "/" + name);
      if (!takes_entry(name) && found != entries_.end() && found->second.what == kind::file) listing.names.push_back(name);
    }
    return listing;
  }

  open_outcome open_for_reading(const std::string& path) override {
    ++opens;
    if (on_open) on_open(path);
    const std::string at = normal(path);
    if (const auto refused = refused_.find(at); refused != refused_.end()) return {nullptr, refused->second};
    const auto found = entries_.find(at);
    if (found == entries_.end()) return {nullptr, ENOENT};
    switch (found->second.what) {
      case kind::folder:
        return {nullptr, EISDIR};
      case kind::fifo:
        return {nullptr, error_not_regular};
      case kind::dangling_link:
        return {nullptr, ENOENT};
      case kind::file:
        break;
    }
    auto file = found->second.fill ? std::make_unique<memory_file>(found->second.generated_size, found->second.fill)
                                   : std::make_unique<memory_file>(found->second.content);
    file->set_stamp({0, found->second.stamp, found->second.size(), 0, 0});
    if (const auto fault = read_faults_.find(at); fault != read_faults_.end())
      file->fail_read_at(fault->second.first, fault->second.second);
    return {std::move(file), 0};
  }

  int copy_file(const std::string& source, const std::string& target) override {
    ++copies;
    const std::string from = normal(source), to = normal(target);
    if (const int error = check_source(from); error != 0) return error;
    if (const int error = check_target_folder(to); error != 0) return error;
    if (const auto fault = copy_faults_.find(from); fault != copy_faults_.end()) return fault->second;
    if (const auto existing = entries_.find(to); existing != entries_.end() && existing->second.what == kind::folder)
      return EISDIR;
    if (!room_for(to, static_cast<std::size_t>(entries_[from].size()))) return ENOSPC;
    entries_[to] = entries_[from];
    return 0;
  }

  transfer_outcome copy_entry_range(open_file& examined, folder_ref from_folder, const std::string& name,
                                    std::int64_t offset, std::int64_t length, folder_ref to_folder,
                                    const std::string& target, bool replace) override {
    return {copy_range(examined, join_path(folder_path(from_folder), name), offset, length,
                       join_path(folder_path(to_folder), target), replace)};
  }
  // The stretches joined into one new file, all or nothing, as copy_range
  // copies one.
  transfer_outcome copy_joined(std::span<const joined_stretch> stretches, folder_ref to_folder,
                               const std::string& target, bool replace) override {
    ++joined_copies;
    const std::string to = normal(join_path(folder_path(to_folder), target));
    if (const int error = check_target_folder(to); error != 0) return {error};
    if (const auto fault = range_faults_.find(to); fault != range_faults_.end()) return {fault->second};
    if (const auto existing = entries_.find(to); existing != entries_.end()) {
      if (existing->second.what == kind::folder) return {EISDIR};
      if (!replace) return {EEXIST};
    }
    entry made{kind::file, {}, 0, {}, ++stamps_};
    for (const joined_stretch& stretch : stretches) {
      const auto* file = dynamic_cast<const memory_file*>(stretch.file);
      if (file == nullptr || stretch.offset < 0 || stretch.length < 0 ||
          stretch.offset + stretch.length > file->length())
        return {EINVAL};
      for (std::int64_t i = 0; i < stretch.length; ++i) made.content.push_back(file->byte_at(stretch.offset + i));
    }
    if (!room_for(to, made.content.size())) return {ENOSPC};
    entries_[to] = std::move(made);
    return {};
  }
  transfer_outcome move_entry_cut(std::unique_ptr<open_file>& examined, folder_ref from_folder, const std::string& name,
                                  folder_ref to_folder, const std::string& target, std::int64_t length) override {
    return {move_cut(examined, join_path(folder_path(from_folder), name), join_path(folder_path(to_folder), target),
                     length)};
  }
  transfer_outcome remove_entry(std::unique_ptr<open_file>, folder_ref from_folder, const std::string& name) override {
    const std::string from = normal(join_path(folder_path(from_folder), name));
    if (const auto fault = removal_faults_.find(from); fault != removal_faults_.end()) return {fault->second};
    ++removals;
    entries_.erase(from);
    return {};
  }
  int remove_output(folder_ref to_folder, const std::string& target) override {
    const std::string at = normal(join_path(folder_path(to_folder), target));
    if (!entries_.count(at)) return ENOENT;
    ++output_removals;
    entries_.erase(at);
    return 0;
  }

  int copy_range(open_file& examined, const std::string& source, std::int64_t offset, std::int64_t length,
                 const std::string& target, bool replace) {
    ++range_copies;
    const std::string from = normal(source), to = normal(target);
    if (const int error = check_target_folder(to); error != 0) return error;
    if (const auto fault = range_faults_.find(to); fault != range_faults_.end()) return fault->second;
    if (const auto existing = entries_.find(to); existing != entries_.end()) {
      if (existing->second.what == kind::folder) return EISDIR;
      if (!replace) return EEXIST;
    }
    const auto* file = dynamic_cast<const memory_file*>(&examined);
    if (file == nullptr || offset < 0 || length < 0 || offset + length > file->length()) return EINVAL;
    if (!room_for(to, static_cast<std::size_t>(length))) return ENOSPC;
    entry made{kind::file, {}, 0, {}};
    const auto found = entries_.find(from);
    if (found != entries_.end() && found->second.fill) {
      made.generated_size = length;
      made.fill = [fill = found->second.fill, offset](std::int64_t at) { return fill(offset + at); };
    } else {
      made.content.resize(static_cast<std::size_t>(length));
      for (std::int64_t i = 0; i < length; ++i) made.content[static_cast<std::size_t>(i)] = file->byte_at(offset + i);
    }
    entries_[to] = std::move(made);
    return 0;
  }

  int move_cut(std::unique_ptr<open_file>& examined, const std::string& source, const std::string& target,
               std::int64_t length) {
    const std::string from = normal(source), to = normal(target);
    if (!entries_.count(from)) return ENOENT;
    if (device_of(folder_of(from)) != device_of(folder_of(to)) || linked_.count(from)) return error_not_in_place;
    if (const int error = check_target_folder(to); error != 0) return error;
    if (entries_.count(to)) return EEXIST;
    ++moves;
    entries_[to] = std::move(entries_[from]);
    entries_.erase(from);
    examined.reset();
    if (between_move_and_cut) between_move_and_cut();
    if (const auto fault = cut_faults_.find(from); fault != cut_faults_.end()) {
      entries_[from] = std::move(entries_[to]);
      entries_.erase(to);
      return fault->second;
    }
    ++cuts;
    entry& moved = entries_[to];
    if (moved.fill) moved.generated_size = std::min(moved.generated_size, length);
    else moved.content.resize(std::min(moved.content.size(), static_cast<std::size_t>(length)));
    return 0;
  }

  int move_file(const std::string& source, const std::string& target) override {
    ++moves;
    const std::string from = normal(source), to = normal(target);
    if (!entries_.count(from)) return ENOENT;
    if (const int error = check_target_folder(to); error != 0) return error;
    if (entries_.count(to)) return EEXIST;
    const bool across = device_of(folder_of(from)) != device_of(folder_of(to)) || move_faults_.count(from);
    if (across) {
      if (const int error = check_source(from); error != 0) return error;
      if (!room_for(to, static_cast<std::size_t>(entries_[from].size()))) return ENOSPC;
      if (const auto fault = move_faults_.find(from); fault != move_faults_.end()) return fault->second;
    }
    entries_[to] = std::move(entries_[from]);
    entries_.erase(from);
    return 0;
  }

  folder_volume volume_of(folder_ref folder) override {
    ++volume_looks;
    const auto found = volumes_.find(normal(folder_path(folder)));
    return found == volumes_.end() ? folder_volume{} : found->second;
  }

  std::optional<std::int64_t> entry_size(folder_ref folder, const std::string& name) override {
    ++size_looks;
    const auto found = entries_.find(normal(join_path(folder_path(folder), name)));
    if (found == entries_.end() || found->second.what != kind::file) return std::nullopt;
    return found->second.size();
  }

  int make_folder(const std::string& path) override {
    const std::string folder = normal(path);
    if (const auto fault = make_folder_faults_.find(folder); fault != make_folder_faults_.end()) return fault->second;
    if (folders_.count(folder)) return 0;
    if (entries_.count(folder)) return EEXIST;
    if (!folders_.count(folder_of(folder))) return ENOENT;
    ++folders_made;
    add_folder(folder, device_of(folder_of(folder)));
    return 0;
  }

 private:
  struct entry {
    kind what = kind::file;
    bytes content;
    std::int64_t generated_size = 0;  // where fill makes the bytes
    std::function<std::uint8_t(std::int64_t)> fill;
    std::uint64_t stamp = 0;  // another for every file added
    std::int64_t size() const { return fill ? generated_size : static_cast<std::int64_t>(content.size()); }
    std::uint8_t byte_at(std::int64_t at) const { return fill ? fill(at) : content.at(static_cast<std::size_t>(at)); }
  };

  // Paths as the run builds them (join_path) kept with '/' inside the fake.
  static std::string normal(std::string path) {
    if constexpr (path_separator != '/')
      for (char& c : path)
        if (c == path_separator) c = '/';
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  }
  static std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
  }
  int device_of(const std::string& folder) const {
    const auto found = folders_.find(folder);
    return found == folders_.end() ? 0 : found->second;
  }
  int check_source(const std::string& from) const {
    const auto found = entries_.find(from);
    if (found == entries_.end() || found->second.what == kind::dangling_link) return ENOENT;
    if (found->second.what == kind::folder) return EISDIR;
    if (found->second.what != kind::file) return error_not_regular;
    if (const auto refused = refused_.find(from); refused != refused_.end()) return refused->second;
    return 0;
  }
  int check_target_folder(const std::string& to) const { return folders_.count(folder_of(to)) ? 0 : ENOENT; }
  // Whether `size` more bytes fit into the folder of `to` (an old target still
  // counts: a copy is complete before it replaces anything).
  bool room_for(const std::string& to, std::size_t size) const {
    const std::string folder = folder_of(to);
    const auto capacity = capacity_.find(folder);
    if (capacity == capacity_.end()) return true;
    std::int64_t used = 0;
    for (const std::string& name : names_in(folder)) {
      const auto found = entries_.find(folder + "/" + name);
      if (found != entries_.end()) used += found->second.size();
    }
    return used + static_cast<std::int64_t>(size) <= capacity->second;
  }

  std::map<std::string, entry> entries_;
  std::map<std::string, int> folders_;  // folder -> device
  std::map<std::string, int> refused_;
  std::map<std::string, std::pair<std::int64_t, int>> read_faults_;
  std::map<std::string, int> copy_faults_;
  std::map<std::string, int> move_faults_;
  std::map<std::string, std::int64_t> capacity_;
  std::map<std::string, std::pair<std::size_t, int>> listing_faults_;
  std::map<std::string, int> make_folder_faults_;
  std::map<std::string, folder_volume> volumes_;
  std::map<std::string, int> range_faults_;
  std::map<std::string, int> cut_faults_;
  std::map<std::string, int> removal_faults_;
  std::set<std::string> linked_;
  std::uint64_t stamps_ = 0;
};

}  // namespace rekuper::testing
