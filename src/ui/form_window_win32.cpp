// The window procedure of the program's windows: their messages become
// events, a close request closes them, and the last one gone ends the loop.
#include <windows.h>

#include "ui/event_delivery_win32.h"
#include "ui/gdi_win32.h"
#include "ui/runtime_state_win32.h"
#include "ui/window_move_win32.h"

namespace tavelo {

// A close request: the may-close event has no handler here; then the windows
// a modal window disabled are enabled again, then the window goes.
void CloseRequest(WindowState& w) {
    for (HWND other : w.disabledByModal)
        if (IsWindow(other)) EnableWindow(other, TRUE);
    w.disabledByModal.clear();
    if (w.hwnd) DestroyWindow(w.hwnd);
}

namespace {

void OnWindowDestroyed(WindowState& w) {
    for (ControlInstance& c : w.controls) {
        c.hwnd = nullptr;
        c.impl.reset();
    }
    w.hwnd = nullptr;
    w.loaded = false;
    if (!AnyWindowLoaded() && R().loopStarted && !R().seam.Ending()) PostQuitMessage(0);
}

// Delivered once the message that activated the window has been handled: a
// handler that pumps messages (the docking wait) would otherwise hand a
// control the release of an activating click before its press, and the
// click would be lost. Changes while an activation handler runs raise
// nothing, and one is pending at most.
void OnActivate(WindowState& w, HWND hwnd, WPARAM wp) {
    if (R().inActivationHandler) return;
    w.pendingActive = LOWORD(wp) != WA_INACTIVE;
    if (w.activationPending) return;
    w.activationPending = true;
    PostMessageW(hwnd, kActivationMessage, 0, 0);
}

void OnLeftButtonDown(WindowState& w, HWND hwnd, LPARAM lp) {
    if (w.def->moveByPressingAnywhere) {
        POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        ClientToScreen(hwnd, &pt);
        StartMoveLoop(hwnd, pt, MoveLoopStart::kAfterThisMessage);
    }
    EventArgs args;
    args.x = static_cast<short>(LOWORD(lp));
    args.y = static_cast<short>(HIWORD(lp));
    DeliverEvent(w, kWindowItself, EventKind::LeftButtonPressed, args);
}

// An edit box in its definition's colours; nullptr for the default colours.
HBRUSH EditBoxColours(HDC dc, HWND control) {
    const ControlInstance* c = ControlFromHwnd(control);
    if (!c || c->def->kind != ControlKind::EditBox) return nullptr;
    const ControlDef& d = *c->def;
    SetTextColor(dc, ToColorRef(d.textColour));
    SetBkColor(dc, ToColorRef(d.backColour));
    SetDCBrushColor(dc, ToColorRef(d.backColour));
    return static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
}

// The window's state, stored with the window when it is created.
WindowState* StateOf(HWND hwnd, UINT msg, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* w = static_cast<WindowState*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
        w->hwnd = hwnd;
        return w;
    }
    return reinterpret_cast<WindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT FormProcBody(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WindowState* w = StateOf(hwnd, msg, lp);
    if (!w) return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT result = 0;
    switch (msg) {
        case WM_MOVE:
            DeliverEvent(*w, kWindowItself, EventKind::PositionChanged);
            break;
        case WM_SIZE:
            DeliverEvent(*w, kWindowItself, EventKind::SizeChanged);
            break;
        case WM_ACTIVATE:
            OnActivate(*w, hwnd, wp);
            break;
        case kActivationMessage:
            w->activationPending = false;
            DeliverEvent(*w, kWindowItself,
                         w->pendingActive ? EventKind::Activated : EventKind::Deactivated);
            return 0;
        case WM_LBUTTONDOWN:
            OnLeftButtonDown(*w, hwnd, lp);
            return 0;
        case WM_COMMAND:
        case WM_NOTIFY:
            if (HandleChildNotification(msg, wp, lp, &result)) return result;
            break;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            if (HBRUSH brush =
                    EditBoxColours(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)))
                return reinterpret_cast<LRESULT>(brush);
            break;
        case WM_ERASEBKGND:
        case WM_PRINTCLIENT:
            FillClientArea(hwnd, reinterpret_cast<HDC>(wp), w->def->backColour);
            return msg == WM_ERASEBKGND ? 1 : 0;
        case WM_ENTERSIZEMOVE:
            ++R().moveLoops;
            ++R().movesStarted;
            break;
        case WM_EXITSIZEMOVE:
            if (R().moveLoops > 0) --R().moveLoops;
            break;
        case WM_CLOSE:
            CloseRequest(*w);
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            OnWindowDestroyed(*w);
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return GuardedWindowCall([&] { return FormProcBody(hwnd, msg, wp, lp); },
                             [&] { return DefWindowProcW(hwnd, msg, wp, lp); });
}

}  // namespace tavelo
