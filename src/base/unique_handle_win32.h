// Owns one handle of the system and closes it when it goes. Close is the
// function that gives the handle back (CloseHandle, InternetCloseHandle,
// DestroyIcon, ImageList_Destroy, ...).
#pragma once

#include <cstddef>
#include <utility>

template <typename Handle, auto Close>
class UniqueHandle {
  public:
    UniqueHandle() = default;
    UniqueHandle(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): "return nullptr;"
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.handle_, Handle{}));
        return *this;
    }

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != Handle{}; }
    void Reset(Handle handle = Handle{}) {
        if (Handle old = std::exchange(handle_, handle); old != Handle{}) Close(old);
    }

  private:
    Handle handle_{};
};
