#pragma once
// A file system of its own for one test: a tmpfs, or a read-only view of a
// folder, mounted in a mount namespace private to the test process, so that
// nothing outside it ever sees the mount. Needs the right to mount (root
// with CAP_SYS_ADMIN, as in a privileged container); without it the mount
// says why, and the test skips with that reason.

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace rekuper::testing {

class private_mount {
 public:
  // A tmpfs over `where` with mount options such as "size=128k" or
  // "nr_inodes=1"; read_only mounts it read-only.
  static private_mount tmpfs(const std::string& where, const std::string& options, bool read_only = false) {
    private_mount m(where);
    if (!enter_private_namespace(m.why_not_)) return m;
    if (::mount("tmpfs", where.c_str(), "tmpfs", read_only ? MS_RDONLY : 0, options.c_str()) != 0)
      return m.failed("mount -t tmpfs");
    m.mounted_ = true;
    return m;
  }

  // `where` shows the folder `from` read-only (a read-only bind mount).
  static private_mount read_only_view(const std::string& from, const std::string& where) {
    private_mount m(where);
    if (!enter_private_namespace(m.why_not_)) return m;
    if (::mount(from.c_str(), where.c_str(), nullptr, MS_BIND, nullptr) != 0) return m.failed("mount --bind");
    m.mounted_ = true;
    if (::mount(nullptr, where.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return m.failed("mount -o remount,bind,ro");
    return m;
  }

  private_mount(private_mount&& other) noexcept
      : where_(std::move(other.where_)), why_not_(std::move(other.why_not_)), mounted_(other.mounted_) {
    other.mounted_ = false;
  }
  private_mount& operator=(private_mount&&) = delete;
  ~private_mount() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }

  bool ok() const { return mounted_ && why_not_.empty(); }
  // Why the mount could not be made, for the skip message.
  const std::string& why_not() const { return why_not_; }

 private:
  explicit private_mount(std::string where) : where_(std::move(where)) {}

  private_mount failed(const char* step) {
    why_not_ = std::string(step) + " failed: " + std::strerror(errno);
    return std::move(*this);
  }

  // Once per process: a mount namespace of its own, whose mounts do not
  // propagate to the one it came from.
  static bool enter_private_namespace(std::string& why_not) {
    static const std::string reason = [] {
      if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS) failed: ") + std::strerror(errno);
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("making / private failed: ") + std::strerror(errno);
      return std::string();
    }();
    why_not = reason;
    return reason.empty();
  }

  std::string where_;
  std::string why_not_;
  bool mounted_ = false;
};

}  // namespace rekuper::testing
