// Loading a window: the window and its controls made from the definition,
// their events held back meanwhile, then the created event and the show.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/encoding_win32.h"
#include "ui/event_delivery_win32.h"
#include "ui/runtime_services_win32.h"
#include "ui/runtime_state_win32.h"
#include "ui/ui_thread_check_win32.h"

namespace tavelo {

namespace {

// Events are held back while it lives: a window and its controls in the
// making raise none.
class EventSuppression {
  public:
    EventSuppression() { ++R().suppressCount; }
    ~EventSuppression() { --R().suppressCount; }
    EventSuppression(const EventSuppression&) = delete;
    EventSuppression& operator=(const EventSuppression&) = delete;
};

DWORD FormStyle(const WindowDef& def) {
    DWORD style = WS_POPUP | WS_CLIPCHILDREN;
    bool captionBar = def.border != 0 && (def.caption[0] != '\0' || def.controlBox);
    if (captionBar)
        style |= WS_CAPTION;
    else if (def.border != 0)
        style |= WS_DLGFRAME;
    if (def.controlBox) style |= WS_SYSMENU;
    if (def.minimiseBox) style |= WS_MINIMIZEBOX;
    if (def.maximiseBox) style |= WS_MAXIMIZEBOX;
    return style;
}

// Stacks the controls of each parent in definition order, the first on top.
void StackControls(WindowState& w) {
    const WindowDef& def = *w.def;
    for (size_t i = 0; i < w.controls.size(); ++i) {
        const char* parent = def.controls[i].parent;
        HWND above = HWND_TOP;
        for (size_t j = i; j-- > 0;) {
            const char* other = def.controls[j].parent;
            bool same = (!parent && !other) || (parent && other && std::strcmp(parent, other) == 0);
            if (same && w.controls[j].hwnd) {
                above = w.controls[j].hwnd;
                break;
            }
        }
        if (w.controls[i].hwnd)
            SetWindowPos(w.controls[i].hwnd, above, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

bool CreateControls(WindowState& w) {
    for (ControlInstance& c : w.controls) {
        c.impl = MakeControlImpl(c.def->kind);
        if (!c.impl) return false;
        c.hwnd = c.impl->Create(c, w.hwnd);
        if (!c.hwnd) return false;
        if (c.stored.disabled) EnableWindow(c.hwnd, FALSE);
    }
    // Controls that lie on a container move into it, keeping their place.
    for (ControlInstance& c : w.controls) {
        if (!c.def->parent) continue;
        for (ControlInstance& p : w.controls)
            if (std::strcmp(p.def->name, c.def->parent) == 0) {
                SetParent(c.hwnd, p.hwnd);
                SetWindowPos(c.hwnd, nullptr, c.stored.left, c.stored.top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
    }
    StackControls(w);
    for (ControlInstance& c : w.controls)
        if (c.stored.visible) ShowWindow(c.hwnd, SW_SHOWNA);
    return true;
}

// A window loaded again comes back to the front instead.
void BringBack(const WindowState& w) {
    if (IsIconic(w.hwnd))
        ShowWindow(w.hwnd, SW_RESTORE);
    else
        SetActiveWindow(w.hwnd);
}

// Where the window first appears: its designed place, or the middle of the
// primary screen when it is centred.
POINT FirstPlace(const WindowState& w) {
    if (w.def->displayState != display_state::kCentred) return {w.stored.left, w.stored.top};
    return {(GetSystemMetrics(SM_CXSCREEN) - w.stored.width) / 2,
            (GetSystemMetrics(SM_CYSCREEN) - w.stored.height) / 2};
}

// The window itself, not yet visible. A modal window, or one without a
// taskbar button, is a pop-up owned by the hidden window.
HWND CreateForm(WindowState& w, bool modal) {
    Runtime& rt = R();
    const WindowDef& def = *w.def;
    POINT at = FirstPlace(w);
    HWND owner = (modal || !def.showInTaskbar) ? rt.hiddenWindow : nullptr;
    DWORD exStyle = def.alwaysOnTop ? WS_EX_TOPMOST : 0;
    if (!owner) exStyle |= WS_EX_APPWINDOW;
    w.modal = modal;
    w.loaded = true;
    std::wstring caption = GbkToWide(def.caption);
    HWND hwnd = CreateWindowExW(exStyle, kFormClass, caption.c_str(), FormStyle(def), at.x, at.y,
                                w.stored.width, w.stored.height, owner, nullptr, rt.instance, &w);
    if (!hwnd) {
        w.loaded = false;
        w.hwnd = nullptr;
        return nullptr;
    }
    return hwnd;
}

// The window and its controls, with their events held back; nothing is
// left of either when one cannot be made.
bool CreateFormAndControls(WindowState& w, bool modal) {
    HWND hwnd = nullptr;
    bool controlsMade = false;
    {
        EventSuppression quiet;
        hwnd = CreateForm(w, modal);
        if (!hwnd) return false;
        controlsMade = CreateControls(w);
    }
    if (!controlsMade) DestroyWindow(hwnd);
    return controlsMade;
}

int ShowCommand(int displayState) {
    switch (displayState) {
        case display_state::kMinimised:
            return SW_SHOWMINIMIZED;
        case display_state::kMaximised:
            return SW_SHOWMAXIMIZED;
        default:
            return SW_SHOWNORMAL;
    }
}

// The created event, the place and size events, then the window shows; a
// handler that closes the window ends the steps.
void AnnounceAndShow(WindowState& w) {
    DeliverEvent(w, kWindowItself, EventKind::Created);
    if (!w.loaded) return;
    DeliverEvent(w, kWindowItself, EventKind::PositionChanged);
    if (w.loaded) DeliverEvent(w, kWindowItself, EventKind::SizeChanged);
    if (w.loaded && w.stored.visible) ShowWindow(w.hwnd, ShowCommand(w.def->displayState));
}

}  // namespace

bool LoadWindow(WindowRef id, bool modal) {
    if (!CheckOnUiThread("LoadWindow")) return false;
    WindowState& w = WindowStateOf(id);
    if (w.loaded && w.hwnd) {
        BringBack(w);
        return true;
    }
    if (!CreateFormAndControls(w, modal)) return false;
    AnnounceAndShow(w);
    if (modal && w.loaded) RunModal(w);
    return true;
}

void CloseWindow(WindowRef id) {
    if (HWND hwnd = WindowStateOf(id).hwnd) PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

}  // namespace tavelo
