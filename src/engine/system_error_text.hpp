#pragma once
// The system's own text for an error code that german_reason has no short
// German text for. Each platform build provides it: the POSIX one here, the
// Windows one (which also knows the codes of Windows errors) in src/win32.

#include <string>

namespace rekuper {

std::string system_error_text(int error);

}  // namespace rekuper
