// Internals shared by the runtime and the control kinds.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "ui/runtime.h"

struct WindowState;
struct ControlInstance;

// The common properties 0 to 7, as stored in a definition.
struct StoredProps {
    int left = 0, top = 0, width = 0, height = 0;
    int tag = 0;
    bool visible = true;
    bool disabled = false;
    int mousePointer = 0;
};

// One control kind realised on Win32. Create makes the control's system
// window as a child of parent; the kind's own properties go through Get/Set.
class ControlImpl {
  public:
    virtual ~ControlImpl() = default;
    virtual HWND Create(ControlInstance& self, HWND parent) = 0;
    virtual PropertyValue Get(ControlInstance&, int) { return 0; }
    virtual void Set(ControlInstance&, int, const PropertyValue&) {}
    // Offered every key message for a window inside the control first.
    virtual bool TranslateAccelerator(MSG*) { return false; }
    // The end of the program: let go of what the control holds.
    virtual void Shutdown() {}
};

struct ControlInstance {
    WindowState* window = nullptr;
    int index = 0;
    const ControlDef* def = nullptr;
    StoredProps stored;
    HWND hwnd = nullptr;
    std::unique_ptr<ControlImpl> impl;
};

struct WindowState {
    WindowId id{};
    const WindowDef* def = nullptr;
    StoredProps stored;
    HWND hwnd = nullptr;
    bool loaded = false;
    bool modal = false;
    bool activationPending = false;  // an activation event waits in the queue
    bool pendingActive = false;      // the state it reports
    std::vector<ControlInstance> controls;
    std::vector<HWND> disabledByModal;
};

std::unique_ptr<ControlImpl> MakeControlImpl(ControlKind kind);

// Event delivery, with the event rules (suppression, bindings, activation).
void DeliverEvent(WindowState& window, int control, EventKind event, const EventArgs& args = {});
// The control instance behind a control's system window, or nullptr.
ControlInstance* ControlFromHwnd(HWND hwnd);
void AttachControl(HWND hwnd, ControlInstance* control);
// A press on a picture box or progress bar of a window that moves by
// pressing anywhere starts the system's move; true when that happened.
bool StartMoveByPress(ControlInstance& control, LPARAM pointInControl);
// WM_COMMAND and WM_NOTIFY of child controls, from a form or a container.
bool HandleChildNotification(UINT message, WPARAM wp, LPARAM lp, LRESULT* result);

HINSTANCE RuntimeInstance();

// A window procedure's work, guarded: see GuardedCall.
template <typename Work, typename Fallback>
LRESULT GuardedWindowCall(Work&& work, Fallback&& fallback) noexcept {
    return GuardedCall(work, fallback);
}
