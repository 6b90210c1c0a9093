#pragma once
// The entries of a run read again after their examination, as the bytes
// that the proofs of a join walk. Each is opened when it is first read and
// only while it is still the file examined (its stamp); a few stay open at
// a time, so that thousands of entries need no more handles than that.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "byte_source.hpp"
#include "file_system.hpp"

namespace rekuper {

class entry_sources {
 public:
  // while_reading is called after every 16 MiB read, so that a window
  // stays alive through a long join.
  explicit entry_sources(file_system& files, std::function<void()> while_reading = {}, std::size_t open_at_most = 16);
  ~entry_sources();
  entry_sources(const entry_sources&) = delete;
  entry_sources& operator=(const entry_sources&) = delete;

  // The entry name of folder as examined: `size` bytes, with its stamp
  // (none where the file system gives none). The source lives as long as
  // this object; a read fails once the file is not the one examined.
  whole::byte_source& add(folder_ref folder, const std::string& name, std::uint64_t size,
                          std::optional<file_stamp> stamp);

 private:
  class entry_source;
  open_file* opened(entry_source& source);

  file_system& files_;
  std::function<void()> while_reading_;
  std::size_t open_at_most_;
  std::uint64_t since_call_ = 0;
  std::deque<std::unique_ptr<entry_source>> sources_;
  std::list<entry_source*> open_;  // the most recently read first
};

}  // namespace rekuper
