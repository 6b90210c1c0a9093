#pragma once
// What the parts of the Linux file system share (linux_file_system.cpp,
// linux_copy.cpp, linux_move.cpp): a descriptor that closes itself, the
// examined file, and small helpers over the system calls.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "file_system.hpp"
#include "os_calls.hpp"

namespace rekuper::posix {

inline constexpr int examine_flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
inline constexpr std::size_t directory_buffer_size = 64 * 1024;
inline constexpr std::size_t plain_copy_buffer_size = 256 * 1024;
// A kernel copy moves at most this much per call, so that a request to
// abandon the run is seen within a moment even on a slow stick.
inline constexpr std::size_t copy_call_length = std::size_t{8} << 20;
inline constexpr int temporary_attempts = 100;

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

inline bool retry(const os_result& result) { return result.error == EINTR; }

inline bool not_offered(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// What a file system without hard links (exFAT, FAT through FUSE) answers a
// link with.
inline bool no_hard_links(int error) { return error == EPERM || error == EMLINK || not_offered(error); }

// An I/O error met while writing the output is the output's: the source was
// read, the output device failed.
inline int output_error(int error) { return error == EIO ? error_write_failed : error; }

inline std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

inline std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

inline os_result open_retrying(os_calls& calls, int dir, const std::string& path, int flags, mode_t mode = 0) {
  os_result opened;
  do opened = calls.open(dir, path.c_str(), flags, mode);
  while (retry(opened));
  return opened;
}

// Opens a file for reading without blocking and checks that it is a regular
// file (after symlinks). A folder gives EISDIR, any other kind
// error_not_regular.
struct opened_regular {
  int error = 0;
  std::optional<descriptor> fd;
  struct stat status {};
};

inline opened_regular open_regular(os_calls& calls, int dir, const std::string& name) {
  opened_regular result;
  const os_result opened = open_retrying(calls, dir, name, examine_flags);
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

inline bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether a file just renamed is as it was examined, by size and
// modification time. Some drivers (FUSE FAT) stamp a renamed file's
// modification time with the present: then the rename set both of its
// times alike, which a write before the rename leaves apart.
inline bool unwritten_since_rename(const struct stat& examined, const struct stat& renamed) {
  return renamed.st_size == examined.st_size &&
         (same_time(renamed.st_mtim, examined.st_mtim) || same_time(renamed.st_mtim, renamed.st_ctim));
}

// An examined file ends where it ended when it was opened: what is written
// to it later is not read, so a file that keeps growing is read to an end.
class posix_open_file : public open_file {
 public:
  posix_open_file(os_calls& calls, const file_system& owner, descriptor fd, const struct stat& status_at_open)
      : calls_(calls), owner_(owner), fd_(std::move(fd)), status_(status_at_open), end_(status_at_open.st_size) {}

  int descriptor_number() const { return fd_.get(); }
  // A copy made from the descriptor moved it: where it stands is found anew.
  void descriptor_moved() { position_known_ = false; }
  const struct stat& status_at_open() const { return status_; }

  file_facts facts() override { return {status_.st_size, status_.st_mtim.tv_sec}; }
  std::optional<file_stamp> stamp() override {
    return file_stamp{static_cast<std::uint64_t>(status_.st_dev), static_cast<std::uint64_t>(status_.st_ino),
                      status_.st_size, status_.st_ctim.tv_sec, status_.st_ctim.tv_nsec};
  }
  bool shows_transferred_bytes() const override { return true; }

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

  // Only a file with fewer blocks than its size needs has holes; the walk
  // of its data ends where the file ended when it was opened.
  io_result next_data(std::int64_t offset) override { return next_of(offset, true); }
  io_result next_hole(std::int64_t offset) override { return next_of(offset, false); }

  io_result read(std::span<std::uint8_t> buffer) override {
    if (owner_.abandon_requested()) return {-1, error_abandoned};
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
  io_result next_of(std::int64_t offset, bool data) {
    const bool sparse = static_cast<std::int64_t>(status_.st_blocks) * 512 < end_;
    if (!sparse || offset >= end_) return {data ? std::min(offset, end_) : end_, 0};
    position_known_ = false;
    const os_result found = data ? calls_.seek_data(fd_.get(), offset) : calls_.seek_hole(fd_.get(), offset);
    if (found.error == ENXIO) return {end_, 0};                   // only a hole, or nothing, from offset on
    if (found.error == EINVAL) return {data ? offset : end_, 0};  // the file system tells no holes
    if (!found.ok()) return {-1, found.error};
    return {std::min<std::int64_t>(found.value, end_), 0};
  }

  os_calls& calls_;
  const file_system& owner_;
  descriptor fd_;
  struct stat status_;
  std::int64_t end_;
  std::int64_t position_ = 0;  // a new descriptor stands at the start
  bool position_known_ = true;
};

// True when name in dir names a folder (after symlinks), found without
// reading it: a descriptor of the path alone needs no permission on the
// folder itself.
inline bool names_folder(os_calls& calls, int dir, const std::string& name) {
  const os_result opened = open_retrying(calls, dir, name, O_PATH | O_CLOEXEC);
  if (!opened.ok()) return false;
  const descriptor fd(calls, static_cast<int>(opened.value));
  struct stat status {};
  return calls.fstat(fd.get(), status).ok() && S_ISDIR(status.st_mode);
}

}  // namespace rekuper::posix
