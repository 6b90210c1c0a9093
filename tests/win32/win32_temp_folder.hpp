/*
 * Gives each test a folder of its own on disk, with helpers to fill it and to read back contents
 * and names. The object owns the folder: construction clears and creates it, and destruction
 * removes it with its contents. The helpers take names relative to the folder and build full paths
 * from them, while names and paths can be handed back as UTF-8 for comparison with the portable
 * code.
 */
#pragma once
// A fresh folder under the current directory (under Wine a folder of the
// Z: drive, which is the Linux file system), removed with all it holds.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wide_text.hpp"

namespace rekuper::testing {

// Works depth first, since RemoveDirectoryW removes only empty folders. A path that does not exist
// yields no search handle and passes through without effect, which lets the constructor call this
// before the folder exists.
inline void remove_tree(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // Following "." would recurse without end and ".." would climb into the parent. In a
      // do-while loop, continue still evaluates the condition, so the search advances.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) remove_tree(child);
      else ::DeleteFileW(child.c_str());
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(path.c_str());
}

class win32_temp_folder {
 public:
  win32_temp_folder() {
    wchar_t current[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, current);
    // Shared by all instances, so two folders in one process end in different numbers, such as -0
    // and -1.
    static int counter = 0;
    path_ = std::wstring(current) + L"\\rekuper-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++);
    // A process id can be reused, so a folder left by an aborted run may already bear this name.
    remove_tree(path_);
    ::CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~win32_temp_folder() { remove_tree(path_); }
  // A copy would remove the same folder a second time, perhaps while the other object still uses
  // it.
  win32_temp_folder(const win32_temp_folder&) = delete;
  win32_temp_folder& operator=(const win32_temp_folder&) = delete;

  const std::wstring& wide() const { return path_; }
  std::string utf8() const { return win32::to_utf8(path_); }
  std::wstring at(std::wstring_view name) const { return path_ + L"\\" + std::wstring(name); }
  std::string utf8_at(std::wstring_view name) const { return win32::to_utf8(at(name)); }

  void make_folder(std::wstring_view name) const { ::CreateDirectoryW(at(name).c_str(), nullptr); }

  void write(std::wstring_view name, std::string_view bytes) const {
    // CREATE_ALWAYS empties an existing file, so writing a name twice keeps only the later bytes.
    HANDLE file =
        ::CreateFileW(at(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
  }

  // The whole content, or "<missing>".
  std::string read(std::wstring_view name) const {
    HANDLE file = ::CreateFileW(at(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out;
    // Reads in pieces until one returns no bytes: 5000 bytes arrive as 4096 and then 904.
    // Appending by length keeps zero bytes in the content.
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
    ::CloseHandle(file);
    return out;
  }

  // Names in the folder, sorted, as UTF-8.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    WIN32_FIND_DATAW entry;
    HANDLE search = ::FindFirstFileW((path_ + L"\\*").c_str(), &entry);
    // A folder that cannot be listed gives the same empty result as one without entries.
    if (search == INVALID_HANDLE_VALUE) return out;
    do {
      const std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") out.push_back(win32::to_utf8(name));
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    // The order is by byte value, so "FOLDER.CHK" comes before "file0002.chk"; expected lists must
    // follow it.
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::wstring path_;
};

}  // namespace rekuper::testing
