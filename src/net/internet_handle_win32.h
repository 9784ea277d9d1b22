// Owns one WinINet handle and closes it when it goes.
#pragma once

#include <windows.h>
#include <wininet.h>

#include "base/unique_handle_win32.h"

namespace tavelo {

using InternetHandle = UniqueHandle<HINTERNET, InternetCloseHandle>;

}  // namespace tavelo
