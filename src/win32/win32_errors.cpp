/*
 * Translates Windows error codes into the engine's int codes, and those into text. engine_error()
 * looks for an errno value first and otherwise adds windows_error_base, so error_text() can tell
 * the two kinds apart by size alone. Several Windows codes share one errno value, so the exact
 * code cannot be won back from it.
 */
#include "win32_errors.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include "wide_text.hpp"

namespace rekuper::win32 {

namespace {

struct mapped {
  DWORD code;
  int error;
};

constexpr mapped errno_equivalents[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_WRITE_PROTECT, EACCES},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_BUFFER_OVERFLOW, ENAMETOOLONG},
    {ERROR_READ_FAULT, EIO},
    {ERROR_CRC, EIO},
    {ERROR_SECTOR_NOT_FOUND, EIO},
    {ERROR_IO_DEVICE, EIO},
};

struct german_text {
  DWORD code;
  const char* text;
};

// Windows errors without an errno equivalent that a run meets often.
constexpr german_text windows_reasons[] = {
    {ERROR_SHARING_VIOLATION, "Datei wird von einem anderen Programm verwendet"},
    {ERROR_LOCK_VIOLATION, "Datei ist von einem anderen Programm gesperrt"},
    {ERROR_NOT_READY, "Laufwerk nicht bereit"},
    {ERROR_NOT_SAME_DEVICE, "anderes Laufwerk"},
    {ERROR_INVALID_NAME, "ungültiger Name"},
};

// Tries German first, then the user's default language, as a system may lack German messages; the
// bare number is the last resort.
std::string format_message(DWORD code) {
  for (const LANGID language : {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)}) {
    wchar_t buffer[512];
    // IGNORE_INSERTS leaves placeholders such as %1 as they stand; no arguments are passed to fill
    // them.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                          language, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    if (length == 0) continue;
    std::wstring text(buffer, length);
    while (!text.empty() &&
           (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.'))
      text.pop_back();
    if (!text.empty()) return to_utf8(text);
  }
  return "Fehler " + std::to_string(code);
}

}  // namespace

int engine_error(DWORD code) {
  if (code == ERROR_SUCCESS) return 0;
  for (const mapped& m : errno_equivalents)
    if (m.code == code) return m.error;
  // The mask keeps the sum between 0x20000000 and 0x2FFFFFFF, positive in an int;
  // ERROR_SHARING_VIOLATION (32) becomes 0x20000020.
  return windows_error_base + static_cast<int>(code & 0x0FFFFFFF);
}

// Must come straight after the failed call, as later Windows calls may overwrite the thread's last
// error.
int last_error() {
  const DWORD code = ::GetLastError();
  return code == ERROR_SUCCESS ? EIO : engine_error(code);
}

std::string error_text(int error) {
  if (error >= windows_error_base) {
    const auto code = static_cast<DWORD>(error - windows_error_base);
    for (const german_text& known : windows_reasons)
      if (known.code == code) return known.text;
    return format_message(code);
  }
  const char* text = std::strerror(error);
  return text != nullptr ? std::string(text) : "Fehler " + std::to_string(error);
}

}  // namespace rekuper::win32
