#pragma once
// A control a window made from its design, with the design it came from.

#include <windows.h>

#include <span>
#include <string_view>

#include "window_design.hpp"

namespace rekuper::win32 {

struct made_control {
  const ui::control_design* design;
  HWND window;
};

// The control of that name among those made; null for a name not among them.
inline HWND control_named(std::span<const made_control> made, std::string_view name) {
  for (const made_control& control : made)
    if (control.design->name == name) return control.window;
  return nullptr;
}

}  // namespace rekuper::win32
