#pragma once
// Windows error codes in the engine's error space: the codes that have an
// errno equivalent with a short German reason become that errno value; every
// other code travels as windows_error_base + code and is told in German
// where a text is known, else in the system's own words.

#include <windows.h>

#include <string>

namespace rekuper::win32 {

inline constexpr int windows_error_base = 0x20000000;

// The engine code for a Windows error code (GetLastError()); never 0 for a
// non-zero code.
int engine_error(DWORD code);

// engine_error(GetLastError()), and EIO when the call set no error.
int last_error();

// The text of an engine error code that has no short German reason: a
// Windows error in German where known, else in the system's words.
std::string error_text(int error);

}  // namespace rekuper::win32
