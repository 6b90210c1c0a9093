// What the options of a run and its report ask of the disk beyond the
// listing, the examination, the copies and the moves: the identity of a
// folder, facts of an entry, the volume of a folder, the folders of sorted
// targets, the report file, the full path of a folder text.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "linux_file_system.hpp"

namespace rekuper {

namespace {

std::string folder_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<folder_id> linux_file_system::identify_folder(const std::string& path) {
  return identify(folder_at(path));
}

file_facts linux_file_system::entry_facts(const std::string& path) {
  struct stat status {};
  if (!calls_.lstat(AT_FDCWD, path.c_str(), status).ok()) return {};
  file_facts facts;
  if (S_ISREG(status.st_mode)) facts.size = status.st_size;
  facts.modified = status.st_mtim.tv_sec;
  return facts;
}

folder_volume linux_file_system::volume_of(folder_ref folder) {
  // The kernel's numbers for FAT (MSDOS_SUPER_MAGIC), exFAT and NTFS.
  constexpr std::int64_t fat_magic = 0x4d44, exfat_magic = 0x2011BAB0, ntfs_magic = 0x5346544e;
  const held_folders::use entered = held_.enter(folder);
  struct statfs status {};
  if (!entered.ok() || !calls_.fstatfs(entered.fd(), status).ok()) return {};
  const auto type = static_cast<std::int64_t>(status.f_type);
  if ((type == fat_magic || type == exfat_magic) && status.f_bsize > 0)
    return {volume_format::fat, static_cast<std::uint64_t>(status.f_bsize)};
  if (type == ntfs_magic) return {volume_format::ntfs, 0};
  return {};
}

std::optional<std::int64_t> linux_file_system::entry_size(folder_ref folder, const std::string& name) {
  const held_folders::use entered = held_.enter(folder);
  struct stat status {};
  if (!entered.ok() || !calls_.stat(entered.fd(), name.c_str(), status).ok() || !S_ISREG(status.st_mode))
    return std::nullopt;
  return status.st_size;
}

int linux_file_system::make_folder(const std::string& path) {
  const os_result made = calls_.mkdir(AT_FDCWD, path.c_str(), 0777);
  if (made.ok()) return 0;
  if (made.error == EEXIST) {
    struct stat status {};
    if (calls_.lstat(AT_FDCWD, path.c_str(), status).ok() && S_ISDIR(status.st_mode)) return 0;
  }
  return made.error == EIO ? error_write_failed : made.error;
}

int linux_file_system::write_whole_file(const std::string& path, std::string_view content) {
  return write_whole_file_in_pieces(
      path, [content](const std::function<int(std::string_view)>& put) { return put(content); });
}

int linux_file_system::write_whole_file_in_pieces(const std::string& path, const piece_maker& make) {
  const std::string folder = folder_part(path);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = join_path(folder, next_temporary_name(path.substr(path.rfind('/') + 1), attempt));
    const os_result created = calls_.open(AT_FDCWD, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (created.error == EEXIST || created.error == EINTR) continue;
    if (!created.ok()) return created.error == EIO ? error_write_failed : created.error;
    fd = static_cast<int>(created.value);
  }
  if (fd < 0) return EEXIST;

  // The temporary file goes again on every way out but the last.
  int error = make([&](std::string_view piece) {
    auto rest = std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
    while (!rest.empty()) {
      const os_result put = calls_.write(fd, rest);
      if (put.error == EINTR) continue;
      if (!put.ok()) return put.error;
      if (put.value == 0) return ENOSPC;
      rest = rest.subspan(static_cast<std::size_t>(put.value));
    }
    return 0;
  });
  if (error == 0) {
    os_result flushed;
    do flushed = calls_.fsync(fd);
    while (flushed.error == EINTR);
    if (!flushed.ok() && flushed.error != EINVAL) error = flushed.error;
  }
  const os_result closed = calls_.close(fd);
  if (error == 0 && !closed.ok() && closed.error != EINTR) error = closed.error;
  if (error == 0) error = calls_.rename(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str()).error;
  if (error != 0) calls_.unlink(AT_FDCWD, temporary.c_str());
  return error == EIO ? error_write_failed : error;  // every step writes the report
}

std::string linux_file_system::full_path(const std::string& path) {
  const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
  return resolved ? std::string(resolved.get()) : path;
}

}  // namespace rekuper
