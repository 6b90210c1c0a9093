#include "linux_file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

#include "ascii_case.hpp"
#include "posix_files.hpp"
#include "temporary_names.hpp"

namespace rekuper {

using namespace posix;

// --- listing ----------------------------------------------------------------

// One reading of folder: the names that accept takes and, when asked for,
// the names of its subfolders (symbolic links are not followed: their type
// is the link's).
template <typename Accept>
folder_listing linux_file_system::read_folder(folder_ref folder, Accept accept, std::vector<std::string>* subfolders) {
  const held_folders::use entered = held_.enter(folder);
  if (!entered.ok()) {
    folder_listing listing;
    listing.error = entered.error();  // ENOTDIR for a file
    return listing;
  }
  return read_open_folder(entered.fd(), accept, subfolders);
}

template <typename Accept>
folder_listing linux_file_system::read_open_folder(int folder, Accept accept, std::vector<std::string>* subfolders) {
  folder_listing listing;
  const os_result opened = open_retrying(calls_, folder, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (!opened.ok()) {
    listing.error = opened.error;
    return listing;
  }
  const descriptor fd(calls_, static_cast<int>(opened.value));

  directory_buffer_.resize(directory_buffer_size);
  for (;;) {
    const os_result got = calls_.read_directory(fd.get(), directory_buffer_);
    if (retry(got)) continue;
    if (!got.ok()) {
      listing.error = got.error;  // what was read so far is kept
      break;
    }
    if (got.value <= 0) break;
    const auto length = static_cast<std::size_t>(got.value);
    std::size_t at = 0;
    while (at + offsetof(struct dirent64, d_name) <= length) {
      unsigned short record = 0;
      std::memcpy(&record, directory_buffer_.data() + at + offsetof(struct dirent64, d_reclen), sizeof record);
      if (record == 0 || at + record > length) break;
      const char* start =
          reinterpret_cast<const char*>(directory_buffer_.data() + at + offsetof(struct dirent64, d_name));
      const std::size_t room = record - offsetof(struct dirent64, d_name);
      const std::string_view name(start, strnlen(start, room));
      if (name != "." && name != ".." && accept(name)) listing.names.emplace_back(name);
      if (leftover_source(name)) listing.leftovers.emplace_back(name);
      if (subfolders != nullptr && name != "." && name != "..") {
        unsigned char type = DT_UNKNOWN;
        std::memcpy(&type, directory_buffer_.data() + at + offsetof(struct dirent64, d_type), sizeof type);
        if (type == DT_UNKNOWN) {  // some file systems leave it to a look at the entry
          struct stat status {};
          if (calls_.lstat(folder, std::string(name).c_str(), status).ok() && S_ISDIR(status.st_mode)) type = DT_DIR;
        }
        if (type == DT_DIR) subfolders->emplace_back(name);
      }
      at += record;
    }
  }
  return listing;
}

folder_listing linux_file_system::list_folder(folder_ref folder) {
  folder_listing listing = read_folder(folder, [this](std::string_view name) { return takes_entry(name); });
  std::sort(listing.names.begin(), listing.names.end());
  return listing;
}

folder_listing_with_subfolders linux_file_system::list_folder_with_subfolders(folder_ref folder) {
  folder_listing_with_subfolders listed;
  listed.listing = read_folder(folder, [this](std::string_view name) { return takes_entry(name); }, &listed.subfolders);
  std::sort(listed.listing.names.begin(), listed.listing.names.end());
  std::sort(listed.subfolders.begin(), listed.subfolders.end());
  return listed;
}

// The files that are no entries, nor sources a killed run left under
// hidden names; each looked at, only regular ones kept.
folder_listing linux_file_system::list_folder_other_files(folder_ref folder) {
  const held_folders::use entered = held_.enter(folder);
  if (!entered.ok()) return {{}, entered.error(), {}};
  folder_listing listing = read_open_folder(
      entered.fd(), [this](std::string_view name) { return !takes_entry(name) && !leftover_source(name); }, nullptr);
  std::erase_if(listing.names, [&](const std::string& name) {
    struct stat status {};
    return !calls_.lstat(entered.fd(), name.c_str(), status).ok() || !S_ISREG(status.st_mode);
  });
  listing.leftovers.clear();
  std::sort(listing.names.begin(), listing.names.end());
  return listing;
}

folder_listing linux_file_system::list_chk_entries(const std::string& folder) { return list_folder(folder_at(folder)); }

folder_listing linux_file_system::list_other_files(const std::string& folder) {
  return list_folder_other_files(folder_at(folder));
}

folder_listing_with_subfolders linux_file_system::list_with_subfolders(const std::string& folder) {
  return list_folder_with_subfolders(folder_at(folder));
}

std::optional<folder_id> linux_file_system::identify(folder_ref folder) {
  const held_folders::use entered = held_.enter(folder);
  if (!entered.ok()) return std::nullopt;
  struct stat status {};
  if (!calls_.fstat(entered.fd(), status).ok()) return std::nullopt;
  return folder_id{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

bool linux_file_system::folder_has_exact_name(int folder, std::string_view name) {
  const folder_listing listing = read_open_folder(
      folder, [name](std::string_view entry) { return entry == name; }, nullptr);
  // A folder that cannot be read is taken to hold it: the caller then
  // refuses to replace, which loses nothing.
  return !listing.names.empty() || listing.error != 0;
}

open_outcome linux_file_system::open_entry(folder_ref folder, const std::string& name) {
  const held_folders::use entered = held_.enter(folder);
  if (!entered.ok()) return {nullptr, entered.error()};
  opened_regular opened = open_regular(calls_, entered.fd(), name);
  // A folder that may not be read is a folder all the same.
  if ((opened.error == EACCES || opened.error == EPERM) && names_folder(calls_, entered.fd(), name))
    return {nullptr, EISDIR};
  if (opened.error != 0) return {nullptr, opened.error};
  return {std::make_unique<posix_open_file>(calls_, *this, std::move(*opened.fd), opened.status), 0};
}

open_outcome linux_file_system::open_for_reading(const std::string& path) {
  return open_entry(folder_at(folder_of(path)), name_of(path));
}

file_facts linux_file_system::facts_of_entry(folder_ref folder, const std::string& name) {
  const held_folders::use entered = held_.enter(folder);
  struct stat status {};
  if (!entered.ok() || !calls_.lstat(entered.fd(), name.c_str(), status).ok()) return {};
  file_facts facts;
  if (S_ISREG(status.st_mode)) facts.size = status.st_size;
  facts.modified = status.st_mtim.tv_sec;
  return facts;
}

int linux_file_system::restore_leftover(folder_ref folder, const std::string& hidden, std::string& name) {
  const std::optional<hidden_source> source = leftover_source(hidden);
  if (!source) return EINVAL;
  name = source->name;
  // A run that is still going removes what it hid itself.
  struct stat process {};
  if (calls_.lstat(AT_FDCWD, ("/proc/" + std::to_string(source->process)).c_str(), process).ok()) return EBUSY;
  const held_folders::use entered = held_.enter(folder);
  if (!entered.ok()) return entered.error();
  return removal_.give_back(entered.fd(), hidden, name);
}

int linux_file_system::make_subfolder(folder_ref parent, const std::string& name) {
  const held_folders::use entered = held_.enter_anew(parent);
  if (!entered.ok()) return output_error(entered.error());
  const os_result made = calls_.mkdir(entered.fd(), name.c_str(), 0777);
  if (made.ok()) return 0;
  if (made.error == EEXIST) {
    // Only a folder of that name serves: a file or a symbolic link there
    // is not entered.
    struct stat status {};
    if (calls_.lstat(entered.fd(), name.c_str(), status).ok() && S_ISDIR(status.st_mode)) return 0;
    return EEXIST;
  }
  return output_error(made.error);
}

// What a killed run left beside target: a temporary named after it, of a
// process that is gone, and (from a move onto a file system without an
// exclusive rename) the empty file that reserved the target's name. Both go,
// and their names are returned; when no such temporary is there, nothing
// goes.
std::vector<std::string> linux_file_system::clear_leftovers(place target) {
  std::vector<std::string> removed;
  const folder_listing listing = read_open_folder(
      target.folder,
      [&](std::string_view name) {
        const std::optional<long> process = temporary_of(name, target.name);
        struct stat status {};
        return process && !calls_.lstat(AT_FDCWD, ("/proc/" + std::to_string(*process)).c_str(), status).ok();
      },
      nullptr);
  for (const std::string& name : listing.names)
    if (calls_.unlink(target.folder, name.c_str()).ok()) removed.push_back(name);
  if (removed.empty()) return removed;
  struct stat reservation {};
  if (calls_.lstat(target.folder, target.name.c_str(), reservation).ok() && S_ISREG(reservation.st_mode) &&
      reservation.st_size == 0 && calls_.unlink(target.folder, target.name.c_str()).ok())
    removed.insert(removed.begin(), target.name);
  return removed;
}

// --- what this run wrote ------------------------------------------------------

void linux_file_system::begin_run() {
  held_.clear();
  file_system::begin_run();
  written_.clear();
  written_names_.clear();
  written_devices_.clear();
}

void linux_file_system::record_written(folder_ref to, const std::string& target, const struct stat& status) {
  std::vector<std::string> names = places().names_below_top(to);
  names.push_back(target);
  written_.add(folder_path(places().top(to)), names,
               {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)});
  written_names_[to].insert(target);
  written_devices_.emplace(status.st_dev, to);
}

// Whether the existing target is a file that this run wrote: the same file,
// or (where a file's number changes with the spelling of its name) a path
// this run wrote that the output folder takes for the target's.
bool linux_file_system::written_this_run(place target, folder_ref to, const struct stat& existing) {
  if (written_.has({static_cast<std::uint64_t>(existing.st_dev), static_cast<std::uint64_t>(existing.st_ino)}))
    return true;
  std::vector<std::string> names = places().names_below_top(to);
  names.push_back(target.name);
  const std::optional<std::vector<std::string>> written = written_.written_as(folder_path(places().top(to)), names);
  if (!written) return false;
  // Written under a path that differs only in case: where a name of it
  // differs, either the very name is in its folder (an entry of its own) or
  // that folder ignores case, and it is the same file.
  const std::vector<folder_ref> folders = places().path_from_top(to);
  for (std::size_t at = 0; at < names.size(); ++at) {
    if (names[at] == (*written)[at]) continue;
    const held_folders::use entered = held_.enter(folders[at]);
    if (!entered.ok() || !folder_has_exact_name(entered.fd(), names[at])) return true;
  }
  return *written == names;
}

// Whether a copy may give the target name to its new file: the name is free,
// or holds a file that was there before the run.
int linux_file_system::check_replaceable(place target, folder_ref to, bool& exists) {
  struct stat existing {};
  const os_result found = calls_.lstat(target.folder, target.name.c_str(), existing);
  exists = found.ok();
  if (found.error == ENOENT) return 0;
  if (!found.ok()) return found.error;
  return written_this_run(target, to, existing) ? error_written_this_run : 0;
}

// A file of this run on the file system device, opened for reading or else
// for writing (as its mode allows); the last error when none opens.
os_result linux_file_system::open_written_on(dev_t device) {
  os_result last;
  last.error = ENOENT;
  bool found = false;
  for (const auto& [where, names] : written_names_) {
    if (found) break;
    const held_folders::use entered = held_.enter(where);
    if (!entered.ok()) continue;
    for (const std::string& name : names) {
      for (const int access : {O_RDONLY, O_WRONLY}) {
        const os_result file =
            open_retrying(calls_, entered.fd(), name, access | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (!file.ok()) {
          last = file;
          continue;
        }
        struct stat status {};
        if (calls_.fstat(static_cast<int>(file.value), status).ok() && status.st_dev == device) {
          found = true;
          last = file;
          break;
        }
        calls_.close(static_cast<int>(file.value));
        break;  // another file system
      }
      if (found) break;
    }
  }
  return last;
}

int linux_file_system::flush_output() {
  int first_error = 0;
  auto failed = [&first_error](int error) {
    if (first_error == 0) first_error = output_error(error);
  };
  for (const auto& [device, folder] : written_devices_) {
    const held_folders::use entered = held_.enter(folder);
    if (!entered.ok()) {
      failed(entered.error());
      continue;
    }
    os_result opened = open_retrying(calls_, entered.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be written but not read: any file written to that
    // file system serves as well.
    if (opened.error == EACCES || opened.error == EPERM) {
      if (const os_result file = open_written_on(device); file.ok()) opened = file;
    }
    if (!opened.ok()) {
      failed(opened.error);
      continue;
    }
    const descriptor fd(calls_, static_cast<int>(opened.value));
    os_result synced;
    do synced = calls_.syncfs(fd.get());
    while (retry(synced));
    if (synced.ok()) continue;
    if (!not_offered(synced.error)) {
      failed(synced.error);
      continue;
    }
    // A file system that cannot be flushed as a whole: every file written
    // to it, and the folders that name them.
    for (const auto& [where, names] : written_names_) {
      const held_folders::use place = held_.enter(where);
      struct stat status {};
      if (!place.ok() || !calls_.fstat(place.fd(), status).ok() || status.st_dev != device) continue;
      for (const std::string& name : names) {
        const os_result file = open_retrying(calls_, place.fd(), name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (!file.ok()) continue;  // gone meanwhile: nothing of this run to keep
        const descriptor written(calls_, static_cast<int>(file.value));
        os_result done;
        do done = calls_.fsync(written.get());
        while (retry(done));
        if (!done.ok() && !not_offered(done.error)) failed(done.error);
      }
      const os_result opened_folder = open_retrying(calls_, place.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (!opened_folder.ok()) continue;
      const descriptor folder_fd(calls_, static_cast<int>(opened_folder.value));
      os_result done;
      do done = calls_.fsync(folder_fd.get());
      while (retry(done));
      if (!done.ok() && !not_offered(done.error)) failed(done.error);
    }
  }
  return first_error;
}

}  // namespace rekuper
