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

namespace rekuper {

namespace {

constexpr int examine_flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
constexpr std::size_t directory_buffer_size = 64 * 1024;
constexpr std::size_t plain_copy_buffer_size = 256 * 1024;
constexpr std::size_t copy_call_length = std::size_t{1} << 30;
constexpr int temporary_attempts = 100;

// A descriptor that is closed on every way out.
class descriptor {
 public:
  descriptor(os_calls& calls, int fd) : calls_(&calls), fd_(fd) {}
  descriptor(descriptor&& other) noexcept : calls_(other.calls_), fd_(std::exchange(other.fd_, -1)) {}
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  descriptor& operator=(descriptor&&) = delete;
  ~descriptor() {
    if (fd_ >= 0) calls_->close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and tells whether that worked (a late write error shows here).
  // An interrupted close has released the descriptor all the same (on Linux
  // it is gone either way) and is not made again.
  int close() {
    const int fd = std::exchange(fd_, -1);
    const int error = fd >= 0 ? calls_->close(fd).error : 0;
    return error == EINTR ? 0 : error;
  }

 private:
  os_calls* calls_;
  int fd_;
};

bool retry(const os_result& result) { return result.error == EINTR; }

bool not_offered(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP; }

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Opens a file for reading without blocking and checks that it is a regular
// file (after symlinks). A folder gives EISDIR, any other kind
// error_not_regular.
struct opened_regular {
  int error = 0;
  std::optional<descriptor> fd;
  struct stat status {};
};

opened_regular open_regular(os_calls& calls, const std::string& path) {
  opened_regular result;
  os_result opened;
  do opened = calls.open(path.c_str(), examine_flags);
  while (retry(opened));
  if (!opened.ok()) {
    result.error = opened.error == ENXIO ? error_not_regular : opened.error;  // ENXIO: a socket
    return result;
  }
  result.fd.emplace(calls, static_cast<int>(opened.value));
  if (const os_result stated = calls.fstat(result.fd->get(), result.status); !stated.ok()) result.error = stated.error;
  else if (S_ISDIR(result.status.st_mode)) result.error = EISDIR;
  else if (!S_ISREG(result.status.st_mode)) result.error = error_not_regular;
  if (result.error != 0) result.fd.reset();
  return result;
}

// An examined file ends where it ended when it was opened: what is written
// to it later is not read, so a file that keeps growing is read to an end.
class posix_open_file : public open_file {
 public:
  posix_open_file(os_calls& calls, descriptor fd, const struct stat& status_at_open)
      : calls_(calls), fd_(std::move(fd)), status_(status_at_open), end_(status_at_open.st_size) {}

  int descriptor_number() const { return fd_.get(); }
  const struct stat& status_at_open() const { return status_; }

  io_result size() override {
    struct stat status {};
    if (const os_result stated = calls_.fstat(fd_.get(), status); !stated.ok()) return {-1, stated.error};
    return {std::min(static_cast<std::int64_t>(status.st_size), end_), 0};
  }

  io_result seek(std::int64_t offset) override {
    // The descriptor is this file's own: where it stands is known, except
    // after a failed call.
    if (position_known_ && offset == position_) return {offset, 0};
    const os_result moved = calls_.lseek(fd_.get(), offset);
    position_known_ = moved.ok();
    if (moved.ok()) position_ = moved.value;
    return {moved.value, moved.error};
  }

  io_result read(std::span<std::uint8_t> buffer) override {
    const std::int64_t left = std::max<std::int64_t>(0, end_ - position_);
    if (static_cast<std::uint64_t>(left) < buffer.size()) buffer = buffer.first(static_cast<std::size_t>(left));
    std::size_t filled = 0;
    while (filled < buffer.size()) {
      const os_result got = calls_.read(fd_.get(), buffer.subspan(filled));
      if (retry(got)) continue;
      if (!got.ok()) {
        position_known_ = false;
        return {-1, got.error};
      }
      if (got.value == 0) break;
      filled += static_cast<std::size_t>(got.value);
    }
    position_ += static_cast<std::int64_t>(filled);
    return {static_cast<std::int64_t>(filled), 0};
  }

 private:
  os_calls& calls_;
  descriptor fd_;
  struct stat status_;
  std::int64_t end_;
  std::int64_t position_ = 0;  // a new descriptor stands at the start
  bool position_known_ = true;
};

// True when path names a folder (after symlinks), found without reading it:
// a descriptor of the path alone needs no permission on the folder itself.
bool names_folder(os_calls& calls, const std::string& path) {
  os_result opened;
  do opened = calls.open(path.c_str(), O_PATH | O_CLOEXEC);
  while (retry(opened));
  if (!opened.ok()) return false;
  const descriptor fd(calls, static_cast<int>(opened.value));
  struct stat status {};
  return calls.fstat(fd.get(), status).ok() && S_ISDIR(status.st_mode);
}

}  // namespace

// The copy being made in the output folder: a file without a name (O_TMPFILE)
// or one under a hidden temporary name. A temporary name is removed again
// unless the file was published under the target name.
class linux_file_system::temporary_file {
 public:
  temporary_file(os_calls& calls, std::string path, int fd) : calls_(calls), path_(std::move(path)), fd_(calls, fd) {}
  temporary_file(const temporary_file&) = delete;
  temporary_file& operator=(const temporary_file&) = delete;
  ~temporary_file() {
    fd_.close();
    if (!published_ && !path_.empty()) calls_.unlink(path_.c_str());
  }
  int fd() const { return fd_.get(); }
  bool anonymous() const { return path_.empty(); }
  const std::string& path() const { return path_; }
  void named(std::string path) { path_ = std::move(path); }
  int close() { return fd_.close(); }
  void published() { published_ = true; }

 private:
  os_calls& calls_;
  std::string path_;
  descriptor fd_;
  bool published_ = false;
};

bool has_chk_suffix(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return tail[0] == '.' && lower(tail[1]) == 'c' && lower(tail[2]) == 'h' && lower(tail[3]) == 'k';
}

folder_listing linux_file_system::list_chk_entries(const std::string& folder) {
  folder_listing listing;
  std::vector<std::string>& names = listing.names;
  os_result opened;
  do opened = calls_.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  while (retry(opened));
  if (!opened.ok()) {
    listing.error = opened.error;  // ENOTDIR for a file
    return listing;
  }
  descriptor fd(calls_, static_cast<int>(opened.value));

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
      if (name != "." && name != ".." && has_chk_suffix(name)) names.emplace_back(name);
      at += record;
    }
  }
  std::sort(names.begin(), names.end());
  return listing;
}

open_outcome linux_file_system::open_for_reading(const std::string& path) {
  opened_regular opened = open_regular(calls_, path);
  // A folder that may not be read is a folder all the same.
  if ((opened.error == EACCES || opened.error == EPERM) && names_folder(calls_, path)) return {nullptr, EISDIR};
  if (opened.error != 0) return {nullptr, opened.error};
  return {std::make_unique<posix_open_file>(calls_, std::move(*opened.fd), opened.status), 0};
}

// --- copy and move --------------------------------------------------------

std::string linux_file_system::next_temporary_name(const std::string& folder) {
  std::string name = folder;
  if (name.back() != '/') name += '/';
  name += temporary_prefix;
  if (process_id_.empty()) process_id_ = std::to_string(::getpid());
  name += process_id_;
  name += '-';
  name += std::to_string(++temporary_counter_);
  name += ".tmp";
  return name;
}

int linux_file_system::copy_plain(int in, int out) {
  copy_buffer_.resize(plain_copy_buffer_size);
  for (;;) {
    const os_result got = calls_.read(in, copy_buffer_);
    if (retry(got)) continue;
    if (!got.ok()) return got.error;
    if (got.value == 0) return 0;
    std::span<const std::uint8_t> rest(copy_buffer_.data(), static_cast<std::size_t>(got.value));
    while (!rest.empty()) {
      const os_result put = calls_.write(out, rest);
      if (retry(put)) continue;
      if (!put.ok()) return put.error;
      if (put.value == 0) return ENOSPC;
      rest = rest.subspan(static_cast<std::size_t>(put.value));
    }
  }
}

// Copies from the current position of in to its end, at the current position
// of out: in the kernel where it can, else through a buffer. Both offsets
// advance with every way of copying, so a later way goes on where an earlier
// one stopped.
int linux_file_system::copy_contents(int in, int out, std::int64_t expected_size) {
  std::int64_t copied = 0;
  bool kernel_range = true;
  bool kernel_send = true;
  while (kernel_range || kernel_send) {
    const os_result moved =
        kernel_range ? calls_.copy_file_range(in, out, copy_call_length) : calls_.sendfile(out, in, copy_call_length);
    if (retry(moved)) continue;
    bool give_up_way = false;
    if (!moved.ok()) {
      if (!not_offered(moved.error) && moved.error != EXDEV) return moved.error;
      give_up_way = true;
    } else if (moved.value == 0) {
      // The end of the file, unless this way delivers nothing at all for a
      // file that has bytes (some file systems do that).
      if (copied > 0 || expected_size == 0) return 0;
      give_up_way = true;
    } else {
      copied += moved.value;
    }
    if (give_up_way) {
      if (kernel_range) kernel_range = false;
      else kernel_send = false;
    }
  }
  return copy_plain(in, out);
}

bool linux_file_system::anonymous_files_offered() {
  // Naming a file without a name goes through /proc.
  if (!proc_checked_) {
    struct stat status {};
    proc_offered_ = calls_.lstat("/proc/self/fd", status).ok();
    proc_checked_ = true;
  }
  return proc_offered_;
}

// A new file in folder for the copy: without a name where the file system
// offers that (nothing to clean up after a crash, and no rename at the end),
// else under a fresh hidden temporary name.
int linux_file_system::make_temporary(const std::string& folder, std::optional<temporary_file>& made) {
  if (anonymous_files_offered()) {
    os_result created;
    do created = calls_.open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    while (retry(created));
    if (created.ok()) {
      made.emplace(calls_, std::string(), static_cast<int>(created.value));
      return 0;
    }
    // Kernels without O_TMPFILE take it for O_DIRECTORY: EISDIR.
    if (!not_offered(created.error) && created.error != EISDIR) return created.error;
  }
  for (int attempt = 0; attempt < temporary_attempts; ++attempt) {
    std::string name = next_temporary_name(folder);
    const os_result created = calls_.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (retry(created) || created.error == EEXIST) continue;
    if (!created.ok()) return created.error;
    made.emplace(calls_, std::move(name), static_cast<int>(created.value));
    return 0;
  }
  return EEXIST;
}

// Gives a file without a name a hidden temporary name in folder.
int linux_file_system::name_temporary(const std::string& folder, temporary_file& temporary) {
  for (int attempt = 0; attempt < temporary_attempts; ++attempt) {
    std::string name = next_temporary_name(folder);
    const os_result linked = calls_.link_descriptor(temporary.fd(), name.c_str());
    if (linked.error == EEXIST) continue;
    if (!linked.ok()) return linked.error;
    temporary.named(std::move(name));
    return 0;
  }
  return EEXIST;
}

// Copies source into a new temporary file next to target and publishes it
// under the target name: replacing an existing target, or never doing so.
// On failure the temporary file is gone and the target is as it was.
int linux_file_system::copy_through_temporary(const std::string& source, const std::string& target, bool replace) {
  const opened_regular in = open_regular(calls_, source);
  if (in.error != 0) return in.error;
  return copy_through_temporary(in.fd->get(), in.status, target, replace);
}

// The same from a source open as `in` at its start, `status` being its
// status when it was opened.
int linux_file_system::copy_through_temporary(int in, const struct stat& status, const std::string& target,
                                              bool replace) {
  const std::string folder = folder_of(target);
  if (!replace) {
    // A target that is there already is not copied onto at all; the
    // exclusive publishing below still decides when one appears meanwhile.
    struct stat existing {};
    if (calls_.lstat(target.c_str(), existing).ok()) return EEXIST;
  }
  if (replace && status.st_size <= small_copy_limit_) {
    if (const std::optional<int> done = copy_in_place(in, status, target)) return *done;
  }
  std::optional<temporary_file> temporary;
  if (const int error = make_temporary(folder, temporary); error != 0) return error;

  if (const int error = copy_contents(in, temporary->fd(), status.st_size); error != 0) return error;
  if (const os_result done = calls_.fchmod(temporary->fd(), status.st_mode & 0777); !done.ok()) return done.error;
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  if (const os_result done = calls_.futimens(temporary->fd(), times); !done.ok()) return done.error;
  // A move's copy is flushed before its source goes. A copy leaves the
  // source in place, so that nothing is lost if the machine stops before
  // the copy is on the disk; flushing every copy would cost a run more
  // than all the rest of its work.
  if (!replace) {
    os_result flushed;
    do flushed = calls_.fsync(temporary->fd());
    while (retry(flushed));
    if (!flushed.ok()) return flushed.error;
  }

  if (temporary->anonymous()) {
    // Named while still open: the target name when it is free, which never
    // replaces anything. An existing target is replaced through a temporary
    // name, renamed over it below.
    const os_result linked = calls_.link_descriptor(temporary->fd(), target.c_str());
    if (linked.ok()) {
      temporary->published();
      if (const int error = temporary->close(); error != 0) {
        calls_.unlink(target.c_str());  // a copy whose last writes failed is no copy
        return error;
      }
      return 0;
    }
    if (linked.error != EEXIST || !replace) return linked.error;
    if (const int error = name_temporary(folder, *temporary); error != 0) return error;
  }
  if (const int error = temporary->close(); error != 0) return error;

  if (replace) {
    if (const os_result done = calls_.rename(temporary->path().c_str(), target.c_str()); !done.ok()) return done.error;
    temporary->published();
    return 0;
  }
  os_result done = calls_.rename_noreplace(temporary->path().c_str(), target.c_str());
  if (done.ok()) {
    temporary->published();
    return 0;
  }
  if (!not_offered(done.error)) return done.error;
  // No exclusive rename here: a hard link fails just as well when the name
  // exists. The temporary name goes with the temporary_file either way.
  return calls_.link(temporary->path().c_str(), target.c_str()).error;
}

// A small copy to a free name is written under that name: the kernel
// copies it in a call or two, so the name shows a part of it only for a
// moment, and any failure removes it again. Nothing when the name is taken.
std::optional<int> linux_file_system::copy_in_place(int in, const struct stat& status, const std::string& target) {
  os_result created;
  do created = calls_.open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  while (retry(created));
  if (created.error == EEXIST) return std::nullopt;
  if (!created.ok()) return created.error;
  descriptor out(calls_, static_cast<int>(created.value));
  int error = copy_contents(in, out.get(), status.st_size);
  if (error == 0) error = calls_.fchmod(out.get(), status.st_mode & 0777).error;
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  if (error == 0) error = calls_.futimens(out.get(), times).error;
  const int closed = out.close();
  if (error == 0) error = closed;
  if (error != 0) calls_.unlink(target.c_str());
  return error;
}

int linux_file_system::copy_file(const std::string& source, const std::string& target) {
  return copy_through_temporary(source, target, true);
}

int linux_file_system::copy_examined(std::unique_ptr<open_file> examined, const std::string& source,
                                     const std::string& target) {
  auto* file = dynamic_cast<posix_open_file*>(examined.get());
  if (file == nullptr) return file_system::copy_examined(std::move(examined), source, target);
  // From the start, whatever the examination read; the times and mode are
  // those from before it read anything.
  if (const io_result rewound = file->seek(0); !rewound.ok()) return rewound.error;
  return copy_through_temporary(file->descriptor_number(), file->status_at_open(), target, true);
}

int linux_file_system::move_file(const std::string& source, const std::string& target) {
  // An entry that is a symlink is not moved as a link, which would point
  // elsewhere or nowhere from the output folder: the file it leads to is
  // copied, as across file systems, and the link is what goes.
  struct stat entry {};
  const bool symlink = calls_.lstat(source.c_str(), entry).ok() && S_ISLNK(entry.st_mode);
  if (!symlink) {
    os_result moved = calls_.rename_noreplace(source.c_str(), target.c_str());
    if (moved.ok()) return 0;
    if (not_offered(moved.error)) {
      moved = calls_.link(source.c_str(), target.c_str());
      if (moved.ok()) {
        // Back to the source alone when it cannot be removed; if it is gone
        // already, the target is all there is and stays.
        if (const os_result removed = calls_.unlink(source.c_str()); !removed.ok() && removed.error != ENOENT) {
          calls_.unlink(target.c_str());
          return removed.error;
        }
        return 0;
      }
    }
    if (moved.error != EXDEV) return moved.error;
  }

  // Across file systems (or for a symlink): a complete, flushed copy under
  // the target name first, then the folder entry made durable, and only then
  // the source goes.
  if (const int error = copy_through_temporary(source, target, false); error != 0) return error;
  const std::string folder = folder_of(target);
  os_result opened;
  do opened = calls_.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (retry(opened));
  int error = opened.error;
  if (opened.ok()) {
    descriptor fd(calls_, static_cast<int>(opened.value));
    os_result flushed;
    do flushed = calls_.fsync(fd.get());
    while (retry(flushed));
    error = flushed.ok() || flushed.error == EINVAL ? 0 : flushed.error;  // some folders cannot be flushed
  }
  if (error == 0) {
    error = calls_.unlink(source.c_str()).error;
    if (error == ENOENT) return 0;  // the source went meanwhile: the copy is all there is
  }
  if (error != 0) calls_.unlink(target.c_str());  // the source stays, and no second copy
  return error;
}

}  // namespace rekuper
