// The message loops: the program's, a modal window's, and a handler's wait;
// each message is first offered to the browser, the Tab order and Esc.
#include <windows.h>

#include "ui/event_delivery_win32.h"
#include "ui/runtime_services_win32.h"
#include "ui/runtime_state_win32.h"
#include "ui/tab_order_win32.h"

namespace tavelo {

namespace {

bool PreTranslate(MSG& msg) {
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || !msg.hwnd) return false;
    // The browser is first offered keys as its own accelerators.
    for (HWND h = msg.hwnd; h; h = GetParent(h)) {
        if (ControlInstance* c = ControlFromHwnd(h)) {
            if (c->impl && c->impl->TranslateAccelerator(&msg)) return true;
            break;
        }
    }
    if (MoveFocusByTab(msg)) return true;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        WindowState* w = FormState(GetAncestor(msg.hwnd, GA_ROOT));
        if (w && w->def->escCloses && !R().seam.Ending()) {
            CloseRequest(*w);
            return true;
        }
    }
    return false;
}

void DispatchOne(MSG& msg) {
    if (PreTranslate(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

}  // namespace

// Disables the other top-level windows and dispatches until the modal
// window has gone; a quit request is left for the outer loop.
void RunModal(WindowState& w) {
    for (WindowState& other : R().windows) {
        if (&other == &w || !other.loaded || !other.hwnd) continue;
        if (GetWindow(other.hwnd, GW_OWNER) == nullptr && IsWindowEnabled(other.hwnd)) {
            EnableWindow(other.hwnd, FALSE);
            w.disabledByModal.push_back(other.hwnd);
        }
    }
    MSG msg;
    while (w.loaded) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0) break;
        DispatchOne(msg);
    }
}

int RunEventLoop() {
    Runtime& rt = R();
    rt.loopStarted = true;
    if (!AnyWindowLoaded()) return 0;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchOne(msg);
    return 0;
}

void PumpWaitingMessages() {
    MSG msg;
    if (R().moveLoops > 0) {
        // Inside the system's move loop (a handler of a move waits), the mouse
        // input is the loop's: taken here, the loop would miss the pointer's
        // moves and the release, and the window would lag or keep following.
        for (UINT low : {0u, static_cast<UINT>(WM_MOUSELAST) + 1}) {
            UINT high = low == 0 ? WM_MOUSEFIRST - 1 : 0xFFFFFFFFu;
            while (PeekMessageW(&msg, nullptr, low, high, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    PostQuitMessage(static_cast<int>(msg.wParam));
                    return;
                }
                DispatchOne(msg);
            }
        }
        return;
    }
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT) return;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return;
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchOne(msg);
    }
}

}  // namespace tavelo
