#include "win32_file_system.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>

#include "unique_handle.hpp"
#include "wide_text.hpp"
#include "win32_errors.hpp"

namespace rekuper::win32 {

namespace {

bool ends_in_chk(std::wstring_view name) {
  if (name.size() < 4) return false;
  const std::wstring_view tail = name.substr(name.size() - 4);
  return tail[0] == L'.' && (tail[1] == L'c' || tail[1] == L'C') && (tail[2] == L'h' || tail[2] == L'H') &&
         (tail[3] == L'k' || tail[3] == L'K');
}

class win32_open_file : public open_file {
 public:
  explicit win32_open_file(file_handle handle) : handle_(std::move(handle)) {}

  io_result size() override {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(handle_.get(), &size)) return {-1, last_error()};
    return {size.QuadPart, 0};
  }

  io_result seek(std::int64_t offset) override {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    if (!::SetFilePointerEx(handle_.get(), distance, &position, FILE_BEGIN)) return {-1, last_error()};
    return {position.QuadPart, 0};
  }

  io_result read(std::span<std::uint8_t> buffer) override {
    std::size_t done = 0;
    while (done < buffer.size()) {
      const std::size_t want = std::min<std::size_t>(buffer.size() - done, std::numeric_limits<DWORD>::max() / 2);
      DWORD got = 0;
      if (!::ReadFile(handle_.get(), buffer.data() + done, static_cast<DWORD>(want), &got, nullptr))
        return {-1, last_error()};
      if (got == 0) break;  // the end of the file
      done += got;
    }
    return {static_cast<std::int64_t>(done), 0};
  }

 private:
  file_handle handle_;
};

// The folder part of a path: everything before its last separator, with the
// separator when it is the root of a drive ("C:\").
std::wstring folder_of(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return L".";
  if (cut == 0 || (cut == 2 && path[1] == L':')) return path.substr(0, cut + 1);
  return path.substr(0, cut);
}

std::wstring temporary_name(const std::wstring& folder) {
  static std::atomic<unsigned> counter{0};
  std::wstring name = folder;
  if (name.back() != L'\\' && name.back() != L'/') name += L'\\';
  name += L".rekuper-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount()) + L"-" +
          std::to_wstring(counter.fetch_add(1)) + L".tmp";
  return name;
}

void remove_file(const std::wstring& path) {
  // A copy of a read-only source is read-only itself.
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(path.c_str());
}

}  // namespace

folder_listing win32_file_system::list_chk_entries(const std::string& folder) {
  folder_listing listing;
  const std::wstring folder_path = to_wide(folder);
  std::wstring pattern = folder_path;
  if (pattern.empty() || (pattern.back() != L'\\' && pattern.back() != L'/')) pattern += L'\\';
  pattern += L"*.CHK";

  WIN32_FIND_DATAW entry;
  const find_handle search(::FindFirstFileW(pattern.c_str(), &entry));
  if (!search.valid()) {
    // What the folder itself is tells a failure from an empty folder: a
    // folder without a matching entry is empty, anything else cannot be
    // listed.
    const DWORD code = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(folder_path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) listing.error = last_error();
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) listing.error = ENOTDIR;
    else if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES)
      listing.error = code == ERROR_SUCCESS ? EIO : engine_error(code);
    return listing;
  }
  do {
    const std::wstring_view name(entry.cFileName);
    if (name == L"." || name == L"..") continue;
    if (!ends_in_chk(name)) continue;  // matched through its short alias only
    listing.names.push_back(to_utf8(name));
  } while (::FindNextFileW(search.get(), &entry));
  if (const DWORD code = ::GetLastError(); code != ERROR_NO_MORE_FILES) listing.error = engine_error(code);
  std::sort(listing.names.begin(), listing.names.end());
  return listing;
}

open_outcome win32_file_system::open_for_reading(const std::string& path) {
  const std::wstring wide = to_wide(path);
  file_handle handle(
      ::CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    const DWORD code = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {nullptr, EISDIR};
    return {nullptr, code == ERROR_SUCCESS ? EIO : engine_error(code)};
  }
  if (::GetFileType(handle.get()) != FILE_TYPE_DISK) return {nullptr, error_not_regular};
  return {std::make_unique<win32_open_file>(std::move(handle)), 0};
}

int win32_file_system::copy_file(const std::string& source, const std::string& target) {
  const std::wstring from = to_wide(source);
  const std::wstring to = to_wide(target);
  const std::wstring folder = folder_of(to);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring temporary = temporary_name(folder);
    if (!::CopyFileW(from.c_str(), temporary.c_str(), TRUE)) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;  // a name taken: the next one
      remove_file(temporary);                                                   // a copy that failed halfway
      return code == ERROR_SUCCESS ? EIO : engine_error(code);
    }
    if (!::MoveFileExW(temporary.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      const int error = last_error();
      remove_file(temporary);
      return error;
    }
    return 0;
  }
  return EEXIST;
}

std::string win32_file_system::error_text(int error) const { return win32::error_text(error); }

int win32_file_system::move_file(const std::string& source, const std::string& target) {
  const std::wstring from = to_wide(source);
  const std::wstring to = to_wide(target);
  if (!::MoveFileW(from.c_str(), to.c_str())) return last_error();
  return 0;
}

}  // namespace rekuper::win32
