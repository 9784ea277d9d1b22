// The start of the system's window-move loop, in one place: a press on a
// window that moves by pressing anywhere, and the title strips' handlers.
#pragma once

#include <windows.h>

namespace tavelo {

enum class MoveLoopStart {
    kAfterThisMessage,  // posted: the loop begins once the current message is done
    kNow,               // sent: the loop runs now and returns when the button is let go
};

// The loop on window, as if its caption had been pressed at screenPoint.
void StartMoveLoop(HWND window, POINT screenPoint, MoveLoopStart when);

}  // namespace tavelo
