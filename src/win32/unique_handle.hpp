#pragma once
// Owners of the kernel handles of the file system: each closes its handle
// with the call that belongs to it.

#include <windows.h>

#include <utility>

namespace rekuper::win32 {

// A handle from CreateFileW (closed with CloseHandle).
class file_handle {
 public:
  file_handle() = default;
  explicit file_handle(HANDLE handle) : handle_(handle) {}
  file_handle(file_handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  file_handle& operator=(file_handle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  file_handle(const file_handle&) = delete;
  file_handle& operator=(const file_handle&) = delete;
  ~file_handle() { reset(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  void reset() {
    if (valid()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// An enumeration from FindFirstFileW (ended with FindClose).
class find_handle {
 public:
  explicit find_handle(HANDLE handle) : handle_(handle) {}
  find_handle(const find_handle&) = delete;
  find_handle& operator=(const find_handle&) = delete;
  ~find_handle() {
    if (valid()) ::FindClose(handle_);
  }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

}  // namespace rekuper::win32
