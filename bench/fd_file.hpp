/*
 * Owns one descriptor from construction to destruction; seek and read share its kernel offset, and
 * failures return -1 with errno.
 */
#pragma once
// A plain read-only file as an open_file, for the bench programs.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_system.hpp"

namespace rekuper::bench {

class fd_file : public open_file {
 public:
  // A failed open leaves fd_ at -1 without throwing, so check is_open() first.
  explicit fd_file(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {}
  ~fd_file() override {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  fd_file(const fd_file&) = delete;
  fd_file& operator=(const fd_file&) = delete;

  bool is_open() const { return fd_ >= 0; }
  io_result size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return {-1, errno};
    return {st.st_size, 0};
  }
  io_result seek(std::int64_t offset) override {
    const off_t at = ::lseek(fd_, offset, SEEK_SET);
    if (at < 0) return {-1, errno};
    return {at, 0};
  }
  io_result read(std::span<std::uint8_t> buffer) override {
    std::size_t got = 0;
    // Continues after short reads, so a smaller count means end of file: with 100 bytes left, a
    // 128-byte buffer gets 100.
    while (got < buffer.size()) {
      const ssize_t n = ::read(fd_, buffer.data() + got, buffer.size() - got);
      if (n < 0 && errno == EINTR) continue;
      // Drops the count of bytes already read, though the offset has moved past them.
      if (n < 0) return {-1, errno};
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return {static_cast<std::int64_t>(got), 0};
  }

 private:
  int fd_;
};

}  // namespace rekuper::bench
