// The streams of rekuper-cli on a Windows console. The progress line is
// cleared with the console's terminal sequences where the console acts on
// them (Windows 10 and later), and through the console API elsewhere
// (Windows 7 and 8, and consoles that take the mode but print the
// sequences).

#include <windows.h>

#include <iterator>

#include "console_view.hpp"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace rekuper::cli {

namespace {

// Clears the line that the cursor stands on and puts the cursor at its start.
void clear_cursor_line(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(console, &info)) return;
  const COORD start{0, info.dwCursorPosition.Y};
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(console, L' ', info.dwSize.X, start, &done);
  ::FillConsoleOutputAttribute(console, info.wAttributes, info.dwSize.X, start, &done);
  ::SetConsoleCursorPosition(console, start);
}

// Switches the terminal sequences on and tells whether the console acts on
// them: one that saves and restores the cursor leaves it in place; printed
// as text, it moves the cursor on, and is wiped out again.
bool switch_on_sequences(HANDLE console, DWORD mode) {
  if (!::SetConsoleMode(console, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
  CONSOLE_SCREEN_BUFFER_INFO before, after;
  if (!::GetConsoleScreenBufferInfo(console, &before)) return false;
  constexpr wchar_t probe[] = {0x1b, L'7', 0x1b, L'8'};  // save the cursor, restore it
  DWORD written = 0;
  ::WriteConsoleW(console, probe, std::size(probe), &written, nullptr);
  if (::GetConsoleScreenBufferInfo(console, &after) && after.dwCursorPosition.X == before.dwCursorPosition.X &&
      after.dwCursorPosition.Y == before.dwCursorPosition.Y)
    return true;
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(console, L' ', written, before.dwCursorPosition, &done);
  ::SetConsoleCursorPosition(console, before.dwCursorPosition);
  ::SetConsoleMode(console, mode);
  return false;
}

}  // namespace

console_view::streams console_view::standard_streams() {
  streams where;
  const HANDLE error_handle = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(error_handle, &mode)) {
    where.progress = nullptr;
    return where;
  }
  if (!switch_on_sequences(error_handle, mode)) where.clear_line = [error_handle] { clear_cursor_line(error_handle); };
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
