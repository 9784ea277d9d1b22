// Movable global memory (the clipboard's, and streams over memory): a lock
// that is checked and given back on scope exit.
#pragma once

#include <windows.h>

#include "base/unique_handle_win32.h"

namespace tavelo {

using UniqueGlobal = UniqueHandle<HGLOBAL, GlobalFree>;

class GlobalLockGuard {
  public:
    explicit GlobalLockGuard(HGLOBAL memory)
        : memory_(memory), data_(memory ? GlobalLock(memory) : nullptr) {}
    ~GlobalLockGuard() {
        if (data_) GlobalUnlock(memory_);
    }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;

    // nullptr when the lock failed.
    void* Data() const { return data_; }
    // The size of the block; 0 when the lock failed.
    size_t Size() const { return data_ ? GlobalSize(memory_) : 0; }

  private:
    HGLOBAL memory_;
    void* data_;
};

// A movable block holding a copy of size bytes; empty when it cannot be had.
UniqueGlobal CopyToGlobal(const void* bytes, size_t size);

}  // namespace tavelo
