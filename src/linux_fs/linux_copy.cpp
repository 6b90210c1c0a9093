// The copy of an examined file into a temporary file in the output folder,
// all or nothing, and its publishing under the target's name.

#include "linux_file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

#include "posix_files.hpp"
#include "temporary_names.hpp"

namespace rekuper {

using namespace posix;

// The copy being made in the output folder: a file without a name (O_TMPFILE)
// or one under a hidden temporary name. A temporary name is removed again
// unless the file was published under the target name.
class linux_file_system::temporary_file {
 public:
  temporary_file(os_calls& calls, int folder, std::string name, int fd)
      : calls_(calls), folder_(folder), name_(std::move(name)), fd_(calls, fd) {}
  temporary_file(const temporary_file&) = delete;
  temporary_file& operator=(const temporary_file&) = delete;
  ~temporary_file() {
    fd_.close();
    if (!published_ && !name_.empty()) calls_.unlink(folder_, name_.c_str());
  }
  int fd() const { return fd_.get(); }
  bool anonymous() const { return name_.empty(); }
  // Its name in its folder.
  const std::string& name() const { return name_; }
  void named(std::string name) { name_ = std::move(name); }
  int close() { return fd_.close(); }
  void published() { published_ = true; }

 private:
  os_calls& calls_;
  int folder_;
  std::string name_;
  descriptor fd_;
  bool published_ = false;
};

// --- copy ---------------------------------------------------------------------

std::string linux_file_system::next_temporary_name(std::string_view target, int attempt) {
  if (process_id_.empty()) process_id_ = std::to_string(::getpid());
  return temporary_name(target, process_id_, attempt);
}


// Copies up to length bytes from the current position of in to that of out
// through a buffer; copied counts them. Fewer only at the end of the file.
int linux_file_system::copy_plain(int in, int out, std::int64_t length, std::int64_t& copied, byte_sink* sink) {
  copy_buffer_.resize(plain_copy_buffer_size);
  while (copied < length) {
    if (abandon_requested()) return error_abandoned;
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(length - copied, plain_copy_buffer_size));
    const os_result got = calls_.read(in, std::span(copy_buffer_.data(), want));
    if (retry(got)) continue;
    if (!got.ok()) return got.error;
    if (got.value == 0) return 0;
    std::span<const std::uint8_t> rest(copy_buffer_.data(), static_cast<std::size_t>(got.value));
    if (sink != nullptr) sink->take(rest);
    while (!rest.empty()) {
      const os_result put = calls_.write(out, rest);
      if (retry(put)) continue;
      if (!put.ok()) return output_error(put.error);
      if (put.value == 0) return ENOSPC;
      rest = rest.subspan(static_cast<std::size_t>(put.value));
    }
    copied += got.value;
  }
  return 0;
}

// Copies up to length bytes from the current position of in to that of out:
// in the kernel where it can, else through a buffer. Both offsets advance
// with every way of copying, so a later way goes on where an earlier one
// stopped. A kernel copy that fails with an I/O error hands over to the
// buffer, whose read or write then tells which side failed.
int linux_file_system::copy_range(int in, int out, std::int64_t length, std::int64_t& copied) {
  bool kernel_range = true;
  bool kernel_send = true;
  while (copied < length && (kernel_range || kernel_send)) {
    if (abandon_requested()) return error_abandoned;
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(length - copied, copy_call_length));
    const os_result moved = kernel_range ? calls_.copy_file_range(in, out, want) : calls_.sendfile(out, in, want);
    if (retry(moved)) continue;
    bool give_up_way = false;
    if (!moved.ok()) {
      if (moved.error == EIO) break;
      if (!not_offered(moved.error) && moved.error != EXDEV) return moved.error;
      give_up_way = true;
    } else if (moved.value == 0) {
      // Before the size examined: the file is shorter now, or this way
      // delivers nothing more (some file systems do that). The next way
      // goes on, and the plain copy, which reads, tells the end.
      give_up_way = true;
    } else {
      copied += moved.value;
    }
    if (give_up_way) {
      if (kernel_range) kernel_range = false;
      else kernel_send = false;
    }
  }
  if (copied >= length) return 0;
  return copy_plain(in, out, length, copied);
}

namespace {

// The zero bytes of a hole, for a sink.
void take_zeros(byte_sink* sink, std::int64_t length) {
  static constexpr std::array<std::uint8_t, 64 * 1024> zeros{};
  for (; sink != nullptr && length > 0; length -= static_cast<std::int64_t>(zeros.size()))
    sink->take(std::span(zeros).first(static_cast<std::size_t>(std::min<std::int64_t>(length, zeros.size()))));
}

}  // namespace

// Copies the source as it was examined, within its first status.st_size
// bytes (a file that grows meanwhile is not followed): its stretch from
// in.offset, where in.fd stands, to out at out_start, where out stands. The holes of a sparse
// source stay holes where out can have them. A sink takes the bytes as the
// plain copy reads them, the zeros of the holes included; the kernel's copy
// shows it none.
int linux_file_system::copy_contents(const source_file& in, int out, std::int64_t out_start) {
  const std::int64_t start = in.offset;
  const std::int64_t end =
      in.length < 0 ? in.status.st_size : std::min<std::int64_t>(in.status.st_size, start + in.length);
  // A file with fewer blocks than its size needs has holes.
  const bool sparse = static_cast<std::int64_t>(in.status.st_blocks) * 512 < in.status.st_size;
  std::int64_t at = start;  // where in stands; out stands at out_start + at - start
  while (at < end) {
    std::int64_t data = at;
    std::int64_t data_end = end;
    if (sparse) {
      const os_result found = calls_.seek_data(in.fd, at);
      if (found.error == ENXIO) break;  // only a hole from here on
      if (found.ok()) {
        data = std::min<std::int64_t>(found.value, end);
        const os_result hole = calls_.seek_hole(in.fd, data);
        if (hole.ok()) data_end = std::clamp<std::int64_t>(hole.value, data, end);
      }
      if (data >= end) break;
      take_zeros(in.sink, data - at);
      if (const os_result moved = calls_.lseek(in.fd, data); !moved.ok()) return moved.error;
      if (data != at)
        if (const os_result moved = calls_.lseek(out, out_start + data - start); !moved.ok())
          return output_error(moved.error);
    }
    std::int64_t copied = 0;
    if (const int error = in.sink != nullptr ? copy_plain(in.fd, out, data_end - data, copied, in.sink)
                                             : copy_range(in.fd, out, data_end - data, copied);
        error != 0)
      return error;
    at = data + copied;
    if (copied < data_end - data) return error_copy_source_changed;  // the file is shorter now
  }
  if (sparse && at < end) {
    take_zeros(in.sink, end - at);
    if (const os_result done = calls_.ftruncate(out, out_start + end - start); !done.ok())
      return output_error(done.error);
  }
  return 0;
}

// Hands a sink the bytes of the source as they are (a move that renamed
// it copied none), read through its own descriptor to the size examined.
int linux_file_system::show_bytes(const source_file& in) {
  if (in.sink == nullptr) return 0;
  if (const os_result moved = calls_.lseek(in.fd, 0); !moved.ok()) return moved.error;
  copy_buffer_.resize(plain_copy_buffer_size);
  for (std::int64_t at = 0; at < in.status.st_size;) {
    if (abandon_requested()) return error_abandoned;
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(in.status.st_size - at, plain_copy_buffer_size));
    const os_result got = calls_.read(in.fd, std::span(copy_buffer_.data(), want));
    if (retry(got)) continue;
    if (!got.ok()) return got.error;
    if (got.value == 0) return error_source_changed;  // shorter now than examined
    in.sink->take(std::span(copy_buffer_.data(), static_cast<std::size_t>(got.value)));
    at += got.value;
  }
  return 0;
}

bool linux_file_system::anonymous_files_offered() {
  // Naming a file without a name goes through /proc.
  if (!proc_checked_) {
    struct stat status {};
    proc_offered_ = calls_.lstat(AT_FDCWD, "/proc/self/fd", status).ok();
    proc_checked_ = true;
  }
  return proc_offered_;
}

// A new file in folder for the copy: without a name where the file system
// offers that (nothing to clean up after a crash, and no rename at the end),
// else under a fresh hidden temporary name.
int linux_file_system::make_temporary(int folder, const std::string& target, std::optional<temporary_file>& made) {
  if (anonymous_files_offered()) {
    const os_result created = open_retrying(calls_, folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (created.ok()) {
      made.emplace(calls_, folder, std::string(), static_cast<int>(created.value));
      return 0;
    }
    // Kernels without O_TMPFILE take it for O_DIRECTORY: EISDIR.
    if (!not_offered(created.error) && created.error != EISDIR) return created.error;
  }
  for (int attempt = 0; attempt < temporary_attempts; ++attempt) {
    std::string name = next_temporary_name(target, attempt);
    const os_result created = calls_.open(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (retry(created) || created.error == EEXIST) continue;
    if (!created.ok()) return created.error;
    made.emplace(calls_, folder, std::move(name), static_cast<int>(created.value));
    return 0;
  }
  return EEXIST;
}

// Gives a file without a name a hidden temporary name in folder.
int linux_file_system::name_temporary(int folder, const std::string& target, temporary_file& temporary) {
  for (int attempt = 0; attempt < temporary_attempts; ++attempt) {
    std::string name = next_temporary_name(target, attempt);
    const os_result linked = calls_.link_descriptor(temporary.fd(), folder, name.c_str());
    if (linked.error == EEXIST) continue;
    if (!linked.ok()) return linked.error;
    temporary.named(std::move(name));
    return 0;
  }
  return EEXIST;
}

// A complete copy takes the target name: a free name at once (a file without
// a name is linked to it), a target that was there before the run by a
// rename over it, from a temporary name given the moment before.
int linux_file_system::publish_replacing(temporary_file& temporary, place target, folder_ref to) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool exists = false;
    if (const int error = check_replaceable(target, to, exists); error != 0) return output_error(error);
    if (temporary.anonymous()) {
      if (!exists) {
        const os_result linked = calls_.link_descriptor(temporary.fd(), target.folder, target.name.c_str());
        if (linked.error == EEXIST) continue;  // it came meanwhile: looked at again
        if (!linked.ok()) return output_error(linked.error);
        temporary.published();
        if (const int error = temporary.close(); error != 0) {
          calls_.unlink(target.folder, target.name.c_str());  // a copy whose last writes failed is no copy
          return output_error(error);
        }
        return 0;
      }
      if (const int error = name_temporary(target.folder, target.name, temporary); error != 0)
        return output_error(error);
    }
    if (const int error = temporary.close(); error != 0) return output_error(error);
    if (const os_result done = calls_.rename(target.folder, temporary.name().c_str(), target.folder, target.name.c_str());
        !done.ok())
      return output_error(done.error);
    temporary.published();
    return 0;
  }
  return EEXIST;
}

// Copies the source into a new temporary file next to target and publishes
// it under the target name: replacing a target from before the run, or
// never replacing anything. On failure the temporary file is gone and the
// target is as it was.
int linux_file_system::copy_through_temporary(std::span<const source_file> sources, place target, folder_ref to,
                                              publishing how, std::vector<std::string>& cleared) {
  const source_file& in = sources.front();
  struct stat existing {};
  bool there = calls_.lstat(target.folder, target.name.c_str(), existing).ok();
  // An empty file under the target's name may be what a killed run left.
  if (there && S_ISREG(existing.st_mode) && existing.st_size == 0) {
    cleared = clear_leftovers(target);
    there = cleared.empty() || cleared.front() != target.name;
  }
  // A target that is there already is not moved onto at all; the exclusive
  // publishing below still decides when one appears meanwhile.
  if (how == publishing::exclusive && there) return EEXIST;
  std::optional<temporary_file> temporary;
  if (const int error = make_temporary(target.folder, target.name, temporary); error != 0) return output_error(error);

  int error = 0;
  std::int64_t out_start = 0;
  for (const source_file& part : sources) {
    if (out_start > 0)
      if (const os_result moved = calls_.lseek(temporary->fd(), out_start); !moved.ok()) {
        error = output_error(moved.error);
        break;
      }
    if ((error = copy_contents(part, temporary->fd(), out_start)) != 0) break;
    out_start += part.length < 0 ? part.status.st_size - part.offset : part.length;
  }
  if (error != 0) {
    if (error == error_copy_source_changed && how == publishing::exclusive) error = error_source_changed;
    // A descriptor open for writing is not refused for want of rights: a
    // file system that says so (FAT through FUSE) is full.
    if (error == EACCES || error == EPERM) {
      const os_result free = calls_.free_space(temporary->fd());
      if (free.ok() && free.value < std::int64_t{64} * 1024) error = ENOSPC;
    }
    return error;
  }
  // Best effort: FAT and exFAT keep no permission bits, and some file
  // systems refuse to set times. Neither fails the copy.
  calls_.fchmod(temporary->fd(), in.status.st_mode & 0777);
  const struct timespec times[2] = {in.status.st_atim, in.status.st_mtim};
  calls_.futimens(temporary->fd(), times);
  // A source written to while it was copied gives a copy that is neither
  // the old file nor the new one: it goes, and the copy fails. A write
  // changes the size or the modification time, and the change time with
  // it (also where the writer puts the modification time back); a source
  // that only lost its name meanwhile (its change time changes too) is
  // copied as it was examined.
  for (const source_file& part : sources) {
    struct stat now {};
    if (const os_result stated = calls_.fstat(part.fd, now); !stated.ok()) return stated.error;
    if (now.st_size != part.status.st_size || !same_time(now.st_mtim, part.status.st_mtim) ||
        (!same_time(now.st_ctim, part.status.st_ctim) && now.st_nlink == part.status.st_nlink))
      return how == publishing::replace ? error_copy_source_changed : error_source_changed;
  }
  struct stat made {};
  if (const os_result stated = calls_.fstat(temporary->fd(), made); !stated.ok()) return output_error(stated.error);

  if (how == publishing::replace) {
    // A copy leaves the source in place, so nothing is lost if the machine
    // stops before the copy is on the disk; the run flushes all its copies
    // once at its end.
    if (const int error = publish_replacing(*temporary, target, to); error != 0) return error;
    record_written(to, target.name, made);
    return 0;
  }

  // A move's copy is flushed before its source goes.
  os_result flushed;
  do flushed = calls_.fsync(temporary->fd());
  while (retry(flushed));
  if (!flushed.ok()) return output_error(flushed.error);
  if (temporary->anonymous()) {
    const os_result linked = calls_.link_descriptor(temporary->fd(), target.folder, target.name.c_str());
    if (!linked.ok()) return output_error(linked.error);
    temporary->published();
    if (const int error = temporary->close(); error != 0) {
      calls_.unlink(target.folder, target.name.c_str());
      return output_error(error);
    }
  } else {
    if (const int error = temporary->close(); error != 0) return output_error(error);
    bool linked = false;
    if (const int error = rename_exclusive({target.folder, temporary->name()}, target, linked); error != 0)
      return error;
    // A link leaves the temporary name, which goes with the temporary file.
    if (!linked) temporary->published();
  }
  record_written(to, target.name, made);
  return 0;
}

transfer_outcome linux_file_system::copy_entry(std::unique_ptr<open_file> examined, folder_ref from,
                                               const std::string& name, folder_ref to, const std::string& target) {
  const held_folders::use into = held_.enter_anew(to);
  if (!into.ok()) return {output_error(into.error()), {}};
  if (auto* file = dynamic_cast<posix_open_file*>(examined.get())) {
    // From the start, whatever the examination read; the times and mode are
    // those from before it read anything.
    if (const io_result rewound = file->seek(0); !rewound.ok()) return {rewound.error, {}};
    std::vector<std::string> cleared;
    const source_file in{file->descriptor_number(), file->status_at_open(), 0, -1, file->transferred_bytes_sink()};
    const int error = copy_through_temporary({&in, 1}, {into.fd(), target}, to, publishing::replace, cleared);
    return {error, {}, std::move(cleared)};
  }
  examined.reset();
  const held_folders::use source = held_.enter(from);
  if (!source.ok()) return {source.error(), {}};
  const opened_regular in = open_regular(calls_, source.fd(), name);
  if (in.error != 0) return {in.error, {}};
  std::vector<std::string> cleared;
  const source_file opened{in.fd->get(), in.status};
  const int error = copy_through_temporary({&opened, 1}, {into.fd(), target}, to, publishing::replace, cleared);
  return {error, {}, std::move(cleared)};
}

int linux_file_system::copy_file(const std::string& source, const std::string& target) {
  return copy_entry(nullptr, folder_at(folder_of(source)), name_of(source), folder_at(folder_of(target)),
                    name_of(target))
      .error;
}

int linux_file_system::copy_examined(std::unique_ptr<open_file> examined, const std::string& source,
                                     const std::string& target) {
  return copy_entry(std::move(examined), folder_at(folder_of(source)), name_of(source), folder_at(folder_of(target)),
                    name_of(target))
      .error;
}

}  // namespace rekuper
