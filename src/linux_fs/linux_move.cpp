// Moves: a rename that never replaces, or across file systems a copy and
// the one removal procedure for its source.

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

#include "posix_files.hpp"

namespace rekuper {

using namespace posix;

// --- move ---------------------------------------------------------------------

// Gives `from` the name `to` unless that name exists, in the best way the
// file system offers: an exclusive rename; a hard link (linked is set, and
// `from` is still there); or, without either, the name reserved by creating
// it exclusively and `from` renamed over the reservation.
int linux_file_system::rename_exclusive(place from, place to, bool& linked) {
  linked = false;
  os_result done = calls_.rename_noreplace(from.folder, from.name.c_str(), to.folder, to.name.c_str());
  if (done.ok()) return 0;
  if (!not_offered(done.error)) return output_error(done.error);
  done = calls_.link(from.folder, from.name.c_str(), to.folder, to.name.c_str());
  if (done.ok()) {
    linked = true;
    return 0;
  }
  if (done.error == EEXIST || !no_hard_links(done.error)) return output_error(done.error);
  const os_result reserved = open_retrying(calls_, to.folder, to.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (!reserved.ok()) return output_error(reserved.error);
  descriptor reservation(calls_, static_cast<int>(reserved.value));
  if (const int error = reservation.close(); error != 0) {
    calls_.unlink(to.folder, to.name.c_str());
    return output_error(error);
  }
  done = calls_.rename(from.folder, from.name.c_str(), to.folder, to.name.c_str());
  if (!done.ok()) {
    calls_.unlink(to.folder, to.name.c_str());  // the reservation only: `from` is where it was
    return output_error(done.error);
  }
  return 0;
}

transfer_outcome linux_file_system::move_entry(std::unique_ptr<open_file> examined, folder_ref from,
                                               const std::string& name, folder_ref to, const std::string& target) {
  auto* file = dynamic_cast<posix_open_file*>(examined.get());
  if (file == nullptr) {
    examined.reset();
    return move(nullptr, from, name, to, target);
  }
  if (const io_result rewound = file->seek(0); !rewound.ok()) return {rewound.error, {}};
  const source_file in{file->descriptor_number(), file->status_at_open(), 0, -1, file->transferred_bytes_sink()};
  return move(&in, from, name, to, target);
}

int linux_file_system::move_file(const std::string& source, const std::string& target) {
  return move_entry(nullptr, folder_at(folder_of(source)), name_of(source), folder_at(folder_of(target)),
                    name_of(target))
      .error;
}

int linux_file_system::move_examined(std::unique_ptr<open_file> examined, const std::string& source,
                                     const std::string& target) {
  return move_entry(std::move(examined), folder_at(folder_of(source)), name_of(source), folder_at(folder_of(target)),
                    name_of(target))
      .error;
}

// examined: the source as it was opened for examination, or null.
transfer_outcome linux_file_system::move(const source_file* examined, folder_ref from, const std::string& name,
                                         folder_ref to, const std::string& target) {
  const held_folders::use source_folder = held_.enter(from);
  if (!source_folder.ok()) return {source_folder.error(), {}};
  const held_folders::use target_folder = held_.enter_anew(to);
  if (!target_folder.ok()) return {output_error(target_folder.error()), {}};
  const place source{source_folder.fd(), name};
  const place destination{target_folder.fd(), target};
  // An entry that is a symlink is not moved as a link, which would point
  // elsewhere or nowhere from the output folder: the file it leads to is
  // copied, as across file systems, and the link is what goes.
  struct stat entry {};
  const bool symlink = calls_.lstat(source.folder, name.c_str(), entry).ok() && S_ISLNK(entry.st_mode);
  if (!symlink) {
    bool linked = false;
    const int error = rename_exclusive(source, destination, linked);
    if (error == 0) {
      // Back to the source alone when it cannot be removed; if it is gone
      // already, the target is all there is and stays.
      if (linked)
        if (const os_result removed = calls_.unlink(source.folder, name.c_str());
            !removed.ok() && removed.error != ENOENT) {
          calls_.unlink(destination.folder, target.c_str());
          return {removed.error, {}};
        }
      record_written(to, target, entry);
      // Renamed, not copied: a sink gets the bytes read (the move stands
      // whatever that read gives).
      if (examined != nullptr) show_bytes(*examined);
      return {};
    }
    if (error != EXDEV) return {error, {}};
  }
  if (examined != nullptr) return move_across(*examined, source, destination, to);
  const opened_regular in = open_regular(calls_, source.folder, name);
  if (in.error != 0) return {in.error, {}};
  return move_across({in.fd->get(), in.status}, source, destination, to);
}

// Across file systems (or for a symlink): a complete, flushed copy of the
// file examined under the target name first, the folder entry made durable,
// and only then the source goes, by the one removal procedure: while its
// name still leads to that very file, unchanged since it was examined. Else
// the copy goes and the source stays.
transfer_outcome linux_file_system::move_across(const source_file& in, place source, place target, folder_ref to) {
  std::vector<std::string> cleared;
  if (const int error = copy_through_temporary({&in, 1}, target, to, publishing::exclusive, cleared); error != 0)
    return {error, {}, std::move(cleared)};
  auto undo = [&](int error, std::string kept_as = {}) {
    calls_.unlink(target.folder, target.name.c_str());  // the source stays, and no second copy
    return transfer_outcome{error, std::move(kept_as), std::move(cleared)};
  };
  if (const int error = flush_folder(target.folder); error != 0) return undo(error);

  removal_outcome removed = removal_.remove(source.folder, source.name, in.fd, in.status);
  if (removed.error != 0) return undo(removed.error, std::move(removed.kept_as));
  return {0, {}, std::move(cleared)};
}

// Makes the entries of the folder open as folder durable.
int linux_file_system::flush_folder(int folder) {
  const os_result opened = open_retrying(calls_, folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!opened.ok()) return opened.error;
  const descriptor fd(calls_, static_cast<int>(opened.value));
  os_result flushed;
  do flushed = calls_.fsync(fd.get());
  while (retry(flushed));
  if (!flushed.ok() && flushed.error != EINVAL) return output_error(flushed.error);  // some folders cannot be flushed
  return 0;
}

}  // namespace rekuper
