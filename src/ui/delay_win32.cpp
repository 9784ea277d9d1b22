// The handlers' wait that keeps the windows live.
#include <windows.h>

#include <cstdint>

#include "ui/runtime.h"

namespace tavelo {

void DelayWithEvents(int ms) {
    if (ms <= 0) return;
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    PumpWaitingMessages();
    PumpWaitingMessages();
    for (;;) {
        // Compared across the tick count's wrap-around.
        int32_t past = static_cast<int32_t>(GetTickCount() - end);
        if (past > 0) return;
        // Sleep until a message arrives or the time is up, instead of spinning.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(1 - past), QS_ALLINPUT, 0);
        PumpWaitingMessages();
        PumpWaitingMessages();
    }
}

}  // namespace tavelo
