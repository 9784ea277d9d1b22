// An owned file handle as CreateFileW gives it: INVALID_HANDLE_VALUE, not a
// null handle, says that the open failed.
#pragma once

#include <windows.h>

#include "base/unique_handle_win32.h"

namespace tavelo {

inline HANDLE NoFileHandle() noexcept {
    return INVALID_HANDLE_VALUE;
}

using UniqueFile = UniqueHandle<HANDLE, CloseHandle, NoFileHandle>;

}  // namespace tavelo
