#pragma once
// A FAT or exFAT file system for one test, in an image file, mounted the way
// a USB stick would be: through FUSE (fusefat, exfat-fuse) or through the
// kernel's driver on a loop device. The mounts are made in a mount namespace
// private to the test process. Where the machine cannot make one (no tool,
// no /dev/fuse, no driver in the kernel, no right to mount), why_not() says
// so, for the test's skip message.

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace rekuper::testing {

enum class fat_kind { fat_through_fuse, exfat_through_fuse, vfat_in_kernel, exfat_in_kernel };

inline const char* describe(fat_kind kind) {
  switch (kind) {
    case fat_kind::fat_through_fuse:
      return "FAT through FUSE (fusefat)";
    case fat_kind::exfat_through_fuse:
      return "exFAT through FUSE (exfat-fuse)";
    case fat_kind::vfat_in_kernel:
      return "FAT through the kernel (vfat)";
    case fat_kind::exfat_in_kernel:
      return "exFAT through the kernel";
  }
  return "?";
}

class fat_mount {
 public:
  // An image of size_mib MiB at image, formatted and mounted on where.
  fat_mount(fat_kind kind, std::string image, std::string where, int size_mib)
      : kind_(kind), image_(std::move(image)), where_(std::move(where)) {
    if (std::string why = mount_image(size_mib); !why.empty()) why_not_ = std::string(describe(kind_)) + ": " + why;
  }

 private:
  // Empty when mounted, else why not.
  std::string mount_image(int size_mib) {
    const fat_kind kind = kind_;
    const bool exfat = kind == fat_kind::exfat_through_fuse || kind == fat_kind::exfat_in_kernel;
    const bool fuse = kind == fat_kind::fat_through_fuse || kind == fat_kind::exfat_through_fuse;
    if (fuse && ::access("/dev/fuse", R_OK | W_OK) != 0) return ("/dev/fuse is missing here");
    if (!fuse && !kernel_has(exfat ? "exfat" : "vfat"))
      return (std::string("this kernel has no ") + (exfat ? "exfat" : "vfat") + " driver");
    if (const std::string& why = private_namespace(); !why.empty()) return why;
    const std::string mkfs = exfat ? "mkfs.exfat" : "mkfs.vfat";
    if (!run("truncate -s " + std::to_string(size_mib) + "M " + image_)) return ("cannot make the image");
    if (!run(mkfs + " " + image_)) return (mkfs + " failed (scripts/setup.sh installs it)");
    // exfat-fuse, run by root, and the kernel's drivers want a block device.
    if (kind != fat_kind::fat_through_fuse) {
      if (!run("losetup -f --show " + image_, &device_)) return ("no loop device: losetup failed");
      while (!device_.empty() && (device_.back() == '\n' || device_.back() == ' ')) device_.pop_back();
    }
    std::string command;
    switch (kind) {
      case fat_kind::fat_through_fuse:
        command = "fusefat -o rw+ " + image_ + " " + where_;
        break;
      case fat_kind::exfat_through_fuse:
        command = "mount.exfat-fuse " + device_ + " " + where_;
        break;
      case fat_kind::vfat_in_kernel:
        command = "mount -t vfat " + device_ + " " + where_;
        break;
      case fat_kind::exfat_in_kernel:
        command = "mount -t exfat " + device_ + " " + where_;
        break;
    }
    if (!run(command)) return command + " failed (scripts/setup.sh installs the FUSE drivers)";
    mounted_ = true;
    return {};
  }

 public:
  fat_mount(const fat_mount&) = delete;
  fat_mount& operator=(const fat_mount&) = delete;
  ~fat_mount() {
    if (mounted_) ::umount2(where_.c_str(), 0) == 0 || ::umount2(where_.c_str(), MNT_DETACH);
    if (!device_.empty()) run("losetup -d " + device_);
    ::unlink(image_.c_str());
  }

  bool ok() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }

 private:
  static bool kernel_has(const std::string& driver) {
    std::ifstream known("/proc/filesystems");
    std::string line;
    while (std::getline(known, line))
      if (line.size() >= driver.size() && line.compare(line.size() - driver.size(), driver.size(), driver) == 0 &&
          (line.size() == driver.size() || line[line.size() - driver.size() - 1] == '\t'))
        return true;
    return false;
  }

  // Once per process, so that every mount of the process is in it.
  static const std::string& private_namespace() {
    static const std::string why = [] {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("no mount namespace of its own: ") + std::strerror(errno);
      return std::string();
    }();
    return why;
  }

  // Runs a shell command quietly; its output in *out if asked for.
  static bool run(const std::string& command, std::string* out = nullptr) {
    const std::string quiet = "PATH=/usr/sbin:/sbin:/usr/bin:/bin " + command + " 2>/dev/null </dev/null";
    std::FILE* pipe = ::popen(quiet.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[256];
    std::string text;
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    const int status = ::pclose(pipe);
    if (out != nullptr) *out = text;
    return status == 0;
  }

  fat_kind kind_;
  std::string image_;
  std::string where_;
  std::string device_;
  std::string why_not_;
  bool mounted_ = false;
};

}  // namespace rekuper::testing
