#include "source_removal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "file_system.hpp"
#include "posix_files.hpp"

namespace rekuper {

namespace {

constexpr std::string_view hidden_tag = ".rekuper-";
constexpr std::string_view hidden_ending = ".weg";
constexpr int hidden_attempts = 100;

using posix::not_offered;
using posix::same_time;
using posix::unwritten_since_rename;

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::optional<hidden_source> leftover_source(std::string_view hidden) {
  // "." NAME ".rekuper-" PID "-" N ".weg"
  if (hidden.size() < 2 || hidden.front() != '.' || !hidden.ends_with(hidden_ending)) return std::nullopt;
  std::string_view rest = hidden.substr(1, hidden.size() - 1 - hidden_ending.size());
  const std::size_t tag = rest.rfind(hidden_tag);
  if (tag == std::string_view::npos || tag == 0) return std::nullopt;
  const std::string_view numbers = rest.substr(tag + hidden_tag.size());
  const std::size_t dash = numbers.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == numbers.size()) return std::nullopt;
  for (const char c : numbers)
    if ((c < '0' || c > '9') && c != '-') return std::nullopt;
  if (numbers.find('-', dash + 1) != std::string_view::npos) return std::nullopt;
  hidden_source found{std::string(rest.substr(0, tag)), 0};
  if (std::from_chars(numbers.data(), numbers.data() + dash, found.process).ec != std::errc()) return std::nullopt;
  return found;
}

removal_outcome source_removal::remove(int folder, const std::string& name, int copied, const struct stat& examined) {
  struct stat now {};
  if (const os_result stated = calls_.fstat(copied, now); !stated.ok()) return {stated.error, {}};
  if (now.st_size != examined.st_size || !same_time(now.st_ctim, examined.st_ctim)) return {error_source_changed, {}};
  struct stat named {};
  const os_result looked = calls_.stat(folder, name.c_str(), named);
  if (looked.error == ENOENT) return {};  // gone meanwhile: the copy is all there is
  if (!looked.ok()) return {looked.error, {}};
  if (!same_file(named, examined)) return {error_source_changed, {}};

  // Under a hidden name of this run's own.
  if (process_id_.empty()) process_id_ = std::to_string(::getpid());
  std::string hidden;
  for (int attempt = 0;; ++attempt) {
    if (attempt == hidden_attempts) return {EEXIST, {}};
    hidden = "." + name + std::string(hidden_tag) + process_id_ + "-" + std::to_string(++counter_) +
             std::string(hidden_ending);
    os_result renamed = calls_.rename_noreplace(folder, name.c_str(), folder, hidden.c_str());
    // Where the exclusive rename is not offered a plain one serves: the
    // hidden name is this run's own.
    if (not_offered(renamed.error)) renamed = calls_.rename(folder, name.c_str(), folder, hidden.c_str());
    if (renamed.error == EEXIST) continue;
    if (renamed.error == ENOENT) {
      // Gone meanwhile, unless it is still there.
      struct stat still {};
      return {calls_.lstat(folder, name.c_str(), still).ok() ? ENOENT : 0, {}};
    }
    if (!renamed.ok()) return {renamed.error, {}};
    break;
  }

  // The rename changes the change time: the file is told by its identity,
  // and a write since the first look by its size and modification time.
  struct stat taken {};
  os_result stated = calls_.stat(folder, hidden.c_str(), taken);
  if (stated.ok()) stated = calls_.fstat(copied, now);
  const bool unchanged = unwritten_since_rename(examined, now) && taken.st_size == now.st_size &&
                         same_time(taken.st_mtim, now.st_mtim);
  if (stated.ok() && same_file(taken, examined) && unchanged) {
    const os_result removed = calls_.unlink(folder, hidden.c_str());
    if (removed.ok() || removed.error == ENOENT) return {};
    if (rename_back(folder, hidden, name) != 0) return {removed.error, hidden};
    return {removed.error, {}};
  }
  // Another file came under the name meanwhile: it gets its name back.
  if (rename_back(folder, hidden, name) != 0) return {error_source_changed, hidden};
  return {stated.ok() ? error_source_changed : stated.error, {}};
}

// Renames hidden back to name unless name is taken.
int source_removal::rename_back(int folder, const std::string& hidden, const std::string& name) {
  os_result back = calls_.rename_noreplace(folder, hidden.c_str(), folder, name.c_str());
  if (not_offered(back.error)) {
    back = calls_.link(folder, hidden.c_str(), folder, name.c_str());
    if (back.ok()) {
      calls_.unlink(folder, hidden.c_str());  // if it stays, it is a second name of the file
      return 0;
    }
    if (back.error != EEXIST) {
      // No hard links either (exFAT): the name is looked at, then taken.
      struct stat existing {};
      if (calls_.lstat(folder, name.c_str(), existing).error != ENOENT) return EEXIST;
      back = calls_.rename(folder, hidden.c_str(), folder, name.c_str());
    }
  }
  return back.error;
}

int source_removal::give_back(int folder, const std::string& hidden, const std::string& name) {
  return rename_back(folder, hidden, name);
}

}  // namespace rekuper
