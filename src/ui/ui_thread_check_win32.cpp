#include "ui/ui_thread_check_win32.h"

#include <windows.h>

#include "base/log.h"
#include "ui/runtime_services_win32.h"

namespace tavelo {

bool CheckOnUiThread(const char* operation) {
    const DWORD ui = UiThreadId();
    const DWORD caller = GetCurrentThreadId();
    if (ui == 0 || caller == ui) return true;
    LogF("thread", "%s on thread %lu, not on the user-interface thread %lu", operation,
         static_cast<unsigned long>(caller), static_cast<unsigned long>(ui));
    return false;
}

}  // namespace tavelo
