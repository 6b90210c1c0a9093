#pragma once
// Owner of a GDI object (font, brush, bitmap, region): deleted with it.

#include <windows.h>

#include <utility>

namespace rekuper::win32 {

template <typename Handle>
class gdi_object {
 public:
  gdi_object() = default;
  explicit gdi_object(Handle handle) : handle_(handle) {}
  gdi_object(gdi_object&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  gdi_object& operator=(gdi_object&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  gdi_object(const gdi_object&) = delete;
  gdi_object& operator=(const gdi_object&) = delete;
  ~gdi_object() { reset(); }

  Handle get() const { return handle_; }
  void reset() {
    if (handle_ != nullptr) ::DeleteObject(handle_);
    handle_ = nullptr;
  }

 private:
  Handle handle_ = nullptr;
};

using font_object = gdi_object<HFONT>;
using brush_object = gdi_object<HBRUSH>;

// Selects an object into a device context for one scope.
class selected {
 public:
  selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(::SelectObject(dc, object)) {}
  ~selected() { ::SelectObject(dc_, old_); }
  selected(const selected&) = delete;
  selected& operator=(const selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace rekuper::win32
