#pragma once
// Window classes whose window procedure is a member function: the object
// behind a window is kept in its GWLP_USERDATA from WM_NCCREATE on.

#include <windows.h>

#include <string>

namespace rekuper::win32 {

// The module the windows belong to (the .exe, also for a test program).
HINSTANCE module_instance();

// The procedure of the classes below: hands every message to the object
// given as the creation parameter, through T::handle(HWND, UINT, WPARAM, LPARAM).
template <typename T>
LRESULT CALLBACK object_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  T* self = reinterpret_cast<T*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (self == nullptr) return ::DefWindowProcW(window, message, w, l);
  return self->handle(window, message, w, l);
}

// Registers the class of T once and returns its name.
template <typename T>
const wchar_t* register_class(const wchar_t* name, UINT style, HBRUSH background, HCURSOR cursor, HICON icon) {
  static const bool registered = [&] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = object_procedure<T>;
    wc.hInstance = module_instance();
    wc.hCursor = cursor != nullptr ? cursor : ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    return ::RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return name;
}

// A child control of a standard class.
HWND make_child(HWND parent, const wchar_t* window_class, const wchar_t* text, DWORD style, int x, int y, int width,
                int height, int id, DWORD ex_style = 0);

// The text of a window, as UTF-16.
std::wstring window_text(HWND window);

}  // namespace rekuper::win32
