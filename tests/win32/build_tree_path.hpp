#pragma once
// A Windows path for a path of the build tree (under Wine: the Z: drive).

#include <string>

#include "wide_text.hpp"

namespace rekuper::testing {

inline std::wstring windows_path(const char* path) {
  std::wstring wide = win32::to_wide(path);
  if (!wide.empty() && wide[0] == L'/') wide = L"Z:" + wide;
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return wide;
}

}  // namespace rekuper::testing
