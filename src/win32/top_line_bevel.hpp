#pragma once
// A bevel drawn as one horizontal separator at its top: a shadow line over
// a highlight line.

#include <windows.h>

namespace rekuper::win32 {

HWND make_top_line_bevel(HWND parent, int x, int y, int width, int height);

}  // namespace rekuper::win32
