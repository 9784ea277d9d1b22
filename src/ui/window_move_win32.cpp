#include "ui/window_move_win32.h"

namespace tavelo {

void StartMoveLoop(HWND window, POINT screenPoint, MoveLoopStart when) {
    if (!window) return;
    const LPARAM point = MAKELPARAM(screenPoint.x, screenPoint.y);
    if (when == MoveLoopStart::kNow)
        SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, point);
    else
        PostMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, point);
}

}  // namespace tavelo
