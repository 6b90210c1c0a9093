// The streams of rekuper-cli on a Windows console: the progress line needs
// the console's terminal sequences; where they cannot be switched on, there
// is no progress line.

#include <windows.h>

#include "console_view.hpp"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace rekuper::cli {

console_view::streams console_view::standard_streams() {
  streams where;
  const HANDLE error_handle = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(error_handle, &mode) ||
      !::SetConsoleMode(error_handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    where.progress = nullptr;
    return where;
  }
  DWORD output_mode = 0;
  where.log_shares_terminal = ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &output_mode) != 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (::GetConsoleScreenBufferInfo(error_handle, &info)) {
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 0) where.columns = columns;
  }
  return where;
}

}  // namespace rekuper::cli
