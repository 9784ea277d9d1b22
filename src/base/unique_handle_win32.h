// Owns one handle of the system and closes it when it goes. Close is the
// function that gives the handle back (CloseHandle, InternetCloseHandle,
// DestroyIcon, ImageList_Destroy, ...); Invalid gives the value that stands
// for no handle: a null handle for most, INVALID_HANDLE_VALUE for a file
// (UniqueFile), so that a failed open is an empty owner like any other.
#pragma once

#include <cstddef>
#include <utility>

namespace tavelo {

template <typename Handle>
constexpr Handle NullHandle() noexcept {
    return Handle{};
}

template <typename Handle, auto Close, auto Invalid = NullHandle<Handle>>
class UniqueHandle {
  public:
    UniqueHandle() = default;
    UniqueHandle(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): "return nullptr;"
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, Invalid())) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.handle_, Invalid()));
        return *this;
    }

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != Invalid(); }
    void Reset(Handle handle = Invalid()) {
        if (Handle old = std::exchange(handle_, handle); old != Invalid()) Close(old);
    }

  private:
    Handle handle_ = Invalid();
};

}  // namespace tavelo
