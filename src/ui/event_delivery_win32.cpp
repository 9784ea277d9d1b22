// Events from the system's messages to the program's handlers.
#include "ui/event_delivery_win32.h"

#include "ui/runtime_state_win32.h"
#include "ui/window_move_win32.h"

namespace tavelo {

namespace {

// A handler that throws ends there; the control's own handling goes on.
void RunHandler(HandlerRoutine routine, const EventArgs& args) {
    GuardedCall([&] { routine(args); }, [] {});
}

}  // namespace

void DeliverEvent(WindowState& window, int control, EventKind event, const EventArgs& args) {
    Runtime& rt = R();
    if (rt.suppressCount > 0 || rt.seam.Ending()) return;
    HandlerRoutine routine = BoundHandler(window, control, event);
    if (!routine) return;
    if (event != EventKind::Activated && event != EventKind::Deactivated) {
        RunHandler(routine, args);
        return;
    }
    // No new activation event while an activation handler runs.
    if (rt.inActivationHandler) return;
    rt.inActivationHandler = true;
    RunHandler(routine, args);
    rt.inActivationHandler = false;
}

ControlInstance* ControlFromHwnd(HWND hwnd) {
    // A search of the few controls: asks the system nothing, and a window
    // that is not ours (the browser's own) is never taken for a control.
    if (!hwnd) return nullptr;
    for (WindowState& w : R().windows)
        for (ControlInstance& c : w.controls)
            if (c.hwnd == hwnd) return &c;
    return nullptr;
}

bool StartMoveByPress(ControlInstance& control, LPARAM pointInControl) {
    WindowState& w = *control.window;
    if (!w.def->moveByPressingAnywhere || !w.hwnd) return false;
    POINT pt{static_cast<short>(LOWORD(pointInControl)),
             static_cast<short>(HIWORD(pointInControl))};
    ClientToScreen(control.hwnd, &pt);
    StartMoveLoop(w.hwnd, pt, MoveLoopStart::kAfterThisMessage);
    return true;
}

LRESULT PressActivation(ControlInstance& control, HWND hwnd, LPARAM lp) {
    const UINT press = HIWORD(lp);
    if (press != WM_LBUTTONDOWN && press != WM_LBUTTONDBLCLK) return 0;
    WindowState& w = *control.window;
    if (!BoundHandler(w, control.index, EventKind::LeftButtonPressed)) return 0;
    // Its own press, not one that a child of it hands on.
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
    if (ChildWindowFromPointEx(hwnd, pt, CWP_SKIPINVISIBLE) != hwnd) return 0;
    w.activationOwed = true;
    return MA_NOACTIVATE;
}

void DeliverPress(ControlInstance& control, const EventArgs& args) {
    WindowState& w = *control.window;
    const bool owed = w.activationOwed;
    w.activationOwed = false;
    const unsigned moves = R().movesStarted;
    DeliverEvent(w, control.index, EventKind::LeftButtonPressed, args);
    if (owed && R().movesStarted == moves && w.loaded && w.hwnd && GetForegroundWindow() != w.hwnd)
        SetForegroundWindow(w.hwnd);
}

bool HandleChildNotification(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wp) == BN_CLICKED && lp) {
        if (ControlInstance* c = ControlFromHwnd(reinterpret_cast<HWND>(lp))) {
            DeliverEvent(*c->window, c->index, EventKind::Clicked);
            *result = 0;
            return true;
        }
    }
    // A tree's double-click is raised by the tree itself (its WM_LBUTTONDBLCLK,
    // wherever it lands): Wine's tree sends NM_DBLCLK only on an item. Its
    // NM_DBLCLK gets 0, so the tree still opens or closes a category.
    return false;
}

}  // namespace tavelo
