// The floor of a run: one pass over the folder, open, read 128 bytes and
// close every *.chk entry, and copy the files named in a list. It knows the
// copies beforehand, so it identifies nothing; the benchmark hands it the
// copies a run made. Every copy is all-or-nothing, as a run makes it: in a
// file without a name (O_TMPFILE) in the output folder, linked to the
// target name once complete; at the end the output file system is flushed
// once (syncfs). With --as-run every copy also keeps the source's mode and
// times.
//
//   rekuper_bare_loop [--as-run] INPUT OUTPUT COPIES
//
// COPIES holds one line per copy: the entry name, a tab, the extension.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

bool ends_in_chk(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return tail[0] == '.' && lower(tail[1]) == 'c' && lower(tail[2]) == 'h' && lower(tail[3]) == 'k';
}

bool copy(const std::string& from, const std::string& to, const std::string& folder, bool as_run) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat status {};
  bool ok = !as_run || ::fstat(in, &status) == 0;
  const int out = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
  ok = ok && out >= 0;
  while (ok) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
    if (n == 0) break;
    ok = n > 0;
  }
  if (ok && as_run) {
    ok = ::fchmod(out, status.st_mode & 0777) == 0;
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ok = ok && ::futimens(out, times) == 0;
  }
  if (ok) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", out);
    ok = ::linkat(AT_FDCWD, path, AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
  }
  if (out >= 0) ok = ::close(out) == 0 && ok;
  ::close(in);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool as_run = argc == 5 && std::string_view(argv[1]) == "--as-run";
  if (argc != 4 && !as_run) {
    std::fprintf(stderr, "usage: %s [--as-run] INPUT OUTPUT COPIES\n", argv[0]);
    return 2;
  }
  if (as_run) ++argv;
  const std::string input = argv[1];
  const std::string output = argv[2];
  std::unordered_map<std::string, std::string> copies;
  std::ifstream list(argv[3]);
  for (std::string line; std::getline(list, line);)
    if (const auto tab = line.find('\t'); tab != std::string::npos)
      copies.emplace(line.substr(0, tab), line.substr(tab + 1));

  DIR* folder = ::opendir(input.c_str());
  if (folder == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  long examined = 0;
  long copied = 0;
  unsigned char head[128];
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (!ends_in_chk(name)) continue;
    const std::string path = input + "/" + std::string(name);
    if (const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
      if (::read(fd, head, sizeof head) >= 0) ++examined;
      ::close(fd);
    }
    if (const auto it = copies.find(std::string(name)); it != copies.end())
      copied += copy(path, output + "/" + it->first + it->second, output, as_run) ? 1 : 0;
  }
  ::closedir(folder);
  if (copied > 0) {
    const int out = ::open(output.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (out < 0 || ::syncfs(out) != 0) std::perror(argv[2]);
    if (out >= 0) ::close(out);
  }
  std::printf("%ld examined, %ld copied\n", examined, copied);
  return 0;
}
