#pragma once
// The folders of a run that the Linux file system holds open: a descriptor
// (O_PATH) per folder, at most 64 at a time, the least recently used closed
// first. A folder text is opened as it stands; a folder below one is opened
// by its name from the nearest folder above it that is held, one name at a
// time, never through "..", and never through a symbolic link
// (O_NOFOLLOW | O_DIRECTORY): a folder swapped for a link is not entered.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "folder_places.hpp"
#include "os_calls.hpp"

namespace rekuper {

class held_folders {
 public:
  static constexpr std::size_t capacity = 64;

  held_folders(os_calls& calls, const folder_places& places) : calls_(calls), places_(places) {}
  held_folders(const held_folders&) = delete;
  held_folders& operator=(const held_folders&) = delete;
  ~held_folders() { clear(); }

  // Closes every descriptor.
  void clear();

  // A folder in use: its descriptor stays open while this lives.
  class use {
   public:
    use(use&& other) noexcept : owner_(other.owner_), folder_(other.folder_), fd_(other.fd_), error_(other.error_) {
      other.owner_ = nullptr;
    }
    use(const use&) = delete;
    use& operator=(const use&) = delete;
    use& operator=(use&& other) noexcept;
    ~use();
    int fd() const { return fd_; }
    int error() const { return error_; }
    bool ok() const { return error_ == 0; }

   private:
    friend class held_folders;
    use(held_folders* owner, folder_ref folder, int fd, int error);
    held_folders* owner_;
    folder_ref folder_;
    int fd_;
    int error_;
  };

  // The folder, opened where it is not held.
  use enter(folder_ref folder);
  // The same for a folder that a run writes into: the folder text it stands
  // below is looked at anew (an lstat of its path against the folder held,
  // opened anew where it is another or none is held), and when that is
  // another folder now than the one held, every folder held below it is let
  // go.
  use enter_anew(folder_ref folder);

 private:
  struct held {
    int fd = -1;
    std::uint64_t last_use = 0;
    int pins = 0;
    dev_t device = 0;  // of a folder text, as last opened
    ino_t node = 0;
    bool known = false;
  };
  held& at(folder_ref folder);
  void keep(folder_ref folder, int fd);
  void let_go(folder_ref folder);
  int open_text(folder_ref text, int& fd, struct stat& status);

  os_calls& calls_;
  const folder_places& places_;
  std::vector<held> held_;         // by folder number
  std::vector<folder_ref> open_;  // the folders with a descriptor
  std::uint64_t clock_ = 0;
};

}  // namespace rekuper
