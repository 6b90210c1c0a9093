// What whole files ask of the Linux file system: copies of stretches of the
// examined file (or of several files, joined), a move cut to the file's
// end, the removal of a source whose outputs are complete.

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "linux_file_system.hpp"
#include "posix_files.hpp"

namespace rekuper {

using namespace posix;

transfer_outcome linux_file_system::copy_entry_range(open_file& examined, folder_ref from, const std::string& name,
                                                     std::int64_t offset, std::int64_t length, folder_ref to,
                                                     const std::string& target, bool replace) {
  if (dynamic_cast<posix_open_file*>(&examined) == nullptr)
    return file_system::copy_entry_range(examined, from, name, offset, length, to, target, replace);
  const joined_stretch whole[] = {{&examined, from, name, offset, length}};
  return copy_joined(whole, to, target, replace);
}

transfer_outcome linux_file_system::copy_joined(std::span<const joined_stretch> stretches, folder_ref to,
                                                const std::string& target, bool replace) {
  std::vector<source_file> sources;
  for (const joined_stretch& stretch : stretches) {
    auto* file = dynamic_cast<posix_open_file*>(stretch.file);
    if (file == nullptr) return file_system::copy_joined(stretches, to, target, replace);
    const std::int64_t size = file->status_at_open().st_size;
    if (stretch.offset < 0 || stretch.length < 0 || stretch.offset > size || stretch.length > size - stretch.offset)
      return {EINVAL};
    sources.push_back({file->descriptor_number(), file->status_at_open(), stretch.offset, stretch.length});
  }
  if (sources.empty()) return {EINVAL};
  const held_folders::use into = held_.enter_anew(to);
  if (!into.ok()) return {output_error(into.error())};
  for (const joined_stretch& stretch : stretches) {
    auto* file = static_cast<posix_open_file*>(stretch.file);
    file->descriptor_moved();
    if (const os_result moved = calls_.lseek(file->descriptor_number(), stretch.offset); !moved.ok())
      return {moved.error};
  }
  std::vector<std::string> cleared;
  const int error = copy_through_temporary(sources, {into.fd(), target}, to,
                                           replace ? publishing::replace : publishing::exclusive, cleared);
  if (error != 0 || replace) return {error, {}, std::move(cleared)};
  // An output that stands in for its sources is on the disk, name and all,
  // before they may go.
  if (const int flushed = flush_folder(into.fd()); flushed != 0) {
    calls_.unlink(into.fd(), target.c_str());
    return {flushed, {}, std::move(cleared)};
  }
  return {0, {}, std::move(cleared)};
}

transfer_outcome linux_file_system::move_entry_cut(std::unique_ptr<open_file>& examined, folder_ref from,
                                                   const std::string& name, folder_ref to, const std::string& target,
                                                   std::int64_t length) {
  auto* file = dynamic_cast<posix_open_file*>(examined.get());
  if (file == nullptr || length < 0) return {error_not_in_place};
  const struct stat status = file->status_at_open();  // a copy: the file is let go before the cut
  const held_folders::use source_folder = held_.enter(from);
  if (!source_folder.ok()) return {source_folder.error()};
  const held_folders::use target_folder = held_.enter_anew(to);
  if (!target_folder.ok()) return {output_error(target_folder.error())};
  const place source{source_folder.fd(), name};
  const place destination{target_folder.fd(), target};
  struct stat entry {};
  if (const os_result looked = calls_.lstat(source.folder, name.c_str(), entry); !looked.ok()) return {looked.error};
  struct stat into {};
  if (const os_result looked = calls_.fstat(target_folder.fd(), into); !looked.ok()) return {looked.error};
  if (!S_ISREG(entry.st_mode) || entry.st_ino != status.st_ino || entry.st_dev != status.st_dev ||
      status.st_nlink != 1 || into.st_dev != status.st_dev)
    return {error_not_in_place};

  bool linked = false;
  if (const int error = rename_exclusive(source, destination, linked); error != 0)
    return {error == EXDEV ? error_not_in_place : error};
  if (linked)
    if (const os_result removed = calls_.unlink(source.folder, name.c_str());
        !removed.ok() && removed.error != ENOENT) {
      calls_.unlink(destination.folder, target.c_str());
      return {removed.error};
    }
  // The times the file has under its new name, while it is still held: a
  // driver may have stamped it on the rename.
  struct stat renamed = status;
  if (struct stat held {}; calls_.fstat(file->descriptor_number(), held).ok() && unwritten_since_rename(status, held))
    renamed.st_mtim = held.st_mtim;
  examined.reset();
  record_written(to, target, entry);

  // The file under its new name, checked to be the one moved, is cut; if it
  // cannot be, it goes back to its old name whole where that name is free.
  const auto back = [&](int error) {
    bool relinked = false;
    if (rename_exclusive(destination, source, relinked) == 0 && relinked)
      calls_.unlink(destination.folder, target.c_str());
    return transfer_outcome{error};
  };
  const os_result opened =
      open_retrying(calls_, destination.folder, target, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (!opened.ok()) return back(output_error(opened.error));
  descriptor fd(calls_, static_cast<int>(opened.value));
  struct stat now {};
  if (const os_result stated = calls_.fstat(fd.get(), now); !stated.ok()) return back(stated.error);
  if (now.st_dev != status.st_dev || now.st_ino != status.st_ino) return {error_source_changed};  // not ours: untouched
  if (now.st_size != status.st_size || !same_time(now.st_mtim, renamed.st_mtim)) return back(error_source_changed);
  os_result cut;
  do cut = calls_.ftruncate(fd.get(), length);
  while (retry(cut));
  if (!cut.ok()) return back(output_error(cut.error));
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  calls_.futimens(fd.get(), times);  // best effort, as for copies
  if (const int error = fd.close(); error != 0) return {output_error(error)};
  return {};
}

transfer_outcome linux_file_system::remove_entry(std::unique_ptr<open_file> examined, folder_ref from,
                                                 const std::string& name) {
  auto* file = dynamic_cast<posix_open_file*>(examined.get());
  if (file == nullptr) return file_system::remove_entry(std::move(examined), from, name);
  const held_folders::use source_folder = held_.enter(from);
  if (!source_folder.ok()) return {source_folder.error()};
  removal_outcome removed =
      removal_.remove(source_folder.fd(), name, file->descriptor_number(), file->status_at_open());
  return {removed.error, std::move(removed.kept_as)};
}

int linux_file_system::remove_output(folder_ref to, const std::string& target) {
  const held_folders::use folder = held_.enter(to);
  if (!folder.ok()) return folder.error();
  struct stat entry {};
  if (const os_result looked = calls_.lstat(folder.fd(), target.c_str(), entry); !looked.ok()) return looked.error;
  if (!S_ISREG(entry.st_mode) ||
      !written_.has({static_cast<std::uint64_t>(entry.st_dev), static_cast<std::uint64_t>(entry.st_ino)}))
    return EEXIST;  // not the file this run wrote: it stays
  const os_result removed = calls_.unlink(folder.fd(), target.c_str());
  return removed.ok() ? 0 : removed.error;
}

}  // namespace rekuper
