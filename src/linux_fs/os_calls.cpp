#include "os_calls.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace rekuper {

namespace {

os_result from(std::int64_t value) {
  if (value < 0) return {-1, errno};
  return {value, 0};
}

}  // namespace

os_result os_calls::open(const char* path, int flags, mode_t mode) { return from(::open(path, flags, mode)); }

os_result os_calls::close(int fd) { return from(::close(fd)); }

os_result os_calls::fstat(int fd, struct stat& status) { return from(::fstat(fd, &status)); }

os_result os_calls::lstat(const char* path, struct stat& status) { return from(::lstat(path, &status)); }

os_result os_calls::stat(const char* path, struct stat& status) { return from(::stat(path, &status)); }

os_result os_calls::lseek(int fd, std::int64_t offset) {
  return from(::lseek(fd, static_cast<off_t>(offset), SEEK_SET));
}

os_result os_calls::seek_data(int fd, std::int64_t offset) {
  return from(::lseek(fd, static_cast<off_t>(offset), SEEK_DATA));
}

os_result os_calls::seek_hole(int fd, std::int64_t offset) {
  return from(::lseek(fd, static_cast<off_t>(offset), SEEK_HOLE));
}

os_result os_calls::read(int fd, std::span<std::uint8_t> buffer) {
  return from(::read(fd, buffer.data(), buffer.size()));
}

os_result os_calls::write(int fd, std::span<const std::uint8_t> buffer) {
  return from(::write(fd, buffer.data(), buffer.size()));
}

os_result os_calls::read_directory(int fd, std::span<std::byte> buffer) {
  return from(::getdents64(fd, buffer.data(), buffer.size()));
}

os_result os_calls::copy_file_range(int in, int out, std::size_t length) {
  return from(::copy_file_range(in, nullptr, out, nullptr, length, 0));
}

os_result os_calls::sendfile(int out, int in, std::size_t length) { return from(::sendfile(out, in, nullptr, length)); }

os_result os_calls::fchmod(int fd, mode_t mode) { return from(::fchmod(fd, mode)); }

os_result os_calls::futimens(int fd, const struct timespec times[2]) { return from(::futimens(fd, times)); }

os_result os_calls::fsync(int fd) { return from(::fsync(fd)); }

os_result os_calls::ftruncate(int fd, std::int64_t size) { return from(::ftruncate(fd, static_cast<off_t>(size))); }

os_result os_calls::free_space(int fd) {
  struct statvfs status {};
  if (::fstatvfs(fd, &status) != 0) return {-1, errno};
  return {static_cast<std::int64_t>(status.f_bavail) * static_cast<std::int64_t>(status.f_frsize), 0};
}

os_result os_calls::syncfs(int fd) { return from(::syncfs(fd)); }

os_result os_calls::rename(const char* from_path, const char* to_path) { return from(::rename(from_path, to_path)); }

os_result os_calls::rename_noreplace(const char* from_path, const char* to_path) {
  return from(::renameat2(AT_FDCWD, from_path, AT_FDCWD, to_path, RENAME_NOREPLACE));
}

os_result os_calls::link(const char* from_path, const char* to_path) { return from(::link(from_path, to_path)); }

os_result os_calls::link_descriptor(int fd, const char* to_path) {
  // Through the descriptor's entry in /proc, which needs no privilege.
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return from(::linkat(AT_FDCWD, path, AT_FDCWD, to_path, AT_SYMLINK_FOLLOW));
}

os_result os_calls::unlink(const char* path) { return from(::unlink(path)); }

os_result os_calls::mkdir(const char* path, mode_t mode) { return from(::mkdir(path, mode)); }

os_calls& system_calls() {
  static os_calls calls;
  return calls;
}

}  // namespace rekuper
