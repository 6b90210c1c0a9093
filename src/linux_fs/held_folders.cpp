#include "held_folders.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "posix_files.hpp"

namespace rekuper {

namespace {

constexpr int folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;

using posix::open_retrying;

}  // namespace

held_folders::use::use(held_folders* owner, folder_ref folder, int fd, int error)
    : owner_(owner), folder_(folder), fd_(fd), error_(error) {
  if (owner_ != nullptr) ++owner_->at(folder_).pins;
}

held_folders::use::~use() {
  if (owner_ != nullptr) --owner_->at(folder_).pins;
}

held_folders::use& held_folders::use::operator=(use&& other) noexcept {
  if (this != &other) {
    if (owner_ != nullptr) --owner_->at(folder_).pins;
    owner_ = std::exchange(other.owner_, nullptr);
    folder_ = other.folder_;
    fd_ = other.fd_;
    error_ = other.error_;
  }
  return *this;
}

held_folders::held& held_folders::at(folder_ref folder) {
  if (held_.size() <= folder) held_.resize(std::max<std::size_t>(places_.size(), folder + std::size_t{1}));
  return held_[folder];
}

void held_folders::clear() {
  for (const folder_ref folder : open_) {
    calls_.close(held_[folder].fd);
    held_[folder].fd = -1;
  }
  open_.clear();
  held_.clear();
}

void held_folders::let_go(folder_ref folder) {
  held& entry = at(folder);
  if (entry.fd < 0 || entry.pins > 0) return;
  calls_.close(entry.fd);
  entry.fd = -1;
  open_.erase(std::find(open_.begin(), open_.end(), folder));
}

// Holds fd for folder; beyond the capacity the least recently used folder
// that is not in use is closed.
void held_folders::keep(folder_ref folder, int fd) {
  if (open_.size() >= capacity) {
    auto oldest = open_.end();
    for (auto it = open_.begin(); it != open_.end(); ++it)
      if (held_[*it].pins == 0 && (oldest == open_.end() || held_[*it].last_use < held_[*oldest].last_use))
        oldest = it;
    if (oldest != open_.end()) let_go(*oldest);
  }
  held& entry = at(folder);
  entry.fd = fd;
  entry.last_use = ++clock_;
  open_.push_back(folder);
}

int held_folders::open_text(folder_ref text, int& fd, struct stat& status) {
  const os_result opened = open_retrying(calls_, AT_FDCWD, places_.name(text), folder_flags);
  if (!opened.ok()) return opened.error;
  fd = static_cast<int>(opened.value);
  if (const os_result stated = calls_.fstat(fd, status); !stated.ok()) {
    calls_.close(fd);
    return stated.error;
  }
  return 0;
}

held_folders::use held_folders::enter(folder_ref folder) {
  // The folders between the nearest one held (or the folder text) and this one.
  std::vector<folder_ref> chain;
  folder_ref from = folder;
  while (at(from).fd < 0 && !places_.is_text(from)) {
    chain.push_back(from);
    from = places_.parent(from);
  }
  if (at(from).fd < 0) {
    int fd = -1;
    struct stat status {};
    if (const int error = open_text(from, fd, status); error != 0) return use(nullptr, folder, -1, error);
    keep(from, fd);
    at(from).device = status.st_dev;
    at(from).node = status.st_ino;
    at(from).known = true;
  }
  at(from).last_use = ++clock_;
  // Each folder is in use while the next one is opened below it, so that
  // making room never closes it.
  use above(this, from, at(from).fd, 0);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const os_result opened = open_retrying(calls_, above.fd(), places_.name(*it), folder_flags | O_NOFOLLOW);
    if (!opened.ok()) return use(nullptr, folder, -1, opened.error);
    keep(*it, static_cast<int>(opened.value));
    above = use(this, *it, at(*it).fd, 0);
  }
  return above;
}

held_folders::use held_folders::enter_anew(folder_ref folder) {
  const folder_ref text = places_.top(folder);
  // Where the text still names the folder held, a look at the path tells
  // so without opening it again (a run copies thousands of files into it).
  // The look does not follow a last name that is a symbolic link: such a
  // text, and any look that fails, is opened as before.
  if (const held& entry = at(text); entry.fd >= 0 && entry.known) {
    struct stat now {};
    if (calls_.lstat(AT_FDCWD, places_.name(text).c_str(), now).ok() && S_ISDIR(now.st_mode) &&
        now.st_dev == entry.device && now.st_ino == entry.node) {
      at(text).last_use = ++clock_;
      return enter(folder);
    }
  }
  int fd = -1;
  struct stat status {};
  if (const int error = open_text(text, fd, status); error != 0) return use(nullptr, folder, -1, error);
  held& entry = at(text);
  const bool same = entry.known && entry.device == status.st_dev && entry.node == status.st_ino;
  if (entry.fd >= 0 && (same || entry.pins > 0)) {
    // The text in use elsewhere (an input that is the output folder too)
    // stays as it was entered for the rest of that use.
    calls_.close(fd);
    entry.last_use = ++clock_;
  } else {
    // Another folder stands at the text now: what was entered below the
    // old one is entered anew from this one.
    if (!same) {
      const std::vector<folder_ref> was_open = open_;
      for (const folder_ref held_folder : was_open)
        if (places_.within(held_folder, text)) let_go(held_folder);
    }
    keep(text, fd);
    at(text).device = status.st_dev;
    at(text).node = status.st_ino;
    at(text).known = true;
  }
  return enter(folder);
}

}  // namespace rekuper
