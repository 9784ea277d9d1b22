// Internals shared by the runtime and the control kinds.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "ui/runtime.h"

struct WindowState;
struct ControlInstance;

// The common properties 0 to 7, as stored in a definition, in the order of
// their numbers.
struct StoredProps {
    int left = 0, top = 0, width = 0, height = 0;
    int tag = 0;
    int visible = 1;   // 0 or 1
    int disabled = 0;  // 0 or 1
    int mousePointer = 0;

    // The property of that number (prop::kLeft to prop::kMousePointer).
    int& operator[](int number) {
        static constexpr int StoredProps::*kByNumber[] = {
            &StoredProps::left,     &StoredProps::top,         &StoredProps::width,
            &StoredProps::height,   &StoredProps::tag,         &StoredProps::visible,
            &StoredProps::disabled, &StoredProps::mousePointer};
        return this->*kByNumber[number >= 0 && number < 8 ? number : 7];
    }
    int operator[](int number) const { return (*const_cast<StoredProps*>(this))[number]; }
};

// One control kind realised on Win32. Create makes the control's system
// window as a child of parent; the kind's own properties go through Get/Set.
// The control's procedure (ControlProc for the program's own classes, or the
// front procedure of a system control) finds the instance through the
// window's user data and hands every message to OnMessage.
class ControlImpl {
  public:
    virtual ~ControlImpl() = default;
    virtual HWND Create(ControlInstance& self, HWND parent) = 0;
    virtual PropertyValue Get(ControlInstance&, int) { return 0; }
    // False when the kind has no such property or the value is of the wrong type.
    virtual bool Set(ControlInstance&, int, const PropertyValue&) { return false; }
    // A message of the control's window; what is not handled goes on to Next.
    virtual LRESULT OnMessage(ControlInstance& self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        return Next(self, hwnd, msg, wp, lp);
    }
    // Offered every key message for a window inside the control first.
    virtual bool TranslateAccelerator(MSG*) { return false; }
    // The end of the program: let go of what the control holds.
    virtual void Shutdown() {}
    // Whether something else than the program's own writes (another process,
    // the user) changed the control's text since the program last wrote it.
    virtual bool TextChangedElsewhere() const { return false; }

  protected:
    // The procedure behind the control's: the system control's own, or
    // DefWindowProc for the program's own classes.
    static LRESULT Next(const ControlInstance& self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
};

struct ControlInstance {
    WindowState* window = nullptr;
    int index = 0;
    const ControlDef* def = nullptr;
    StoredProps stored;
    HWND hwnd = nullptr;
    std::unique_ptr<ControlImpl> impl;
    WNDPROC systemProc = nullptr;  // a system control's own procedure, behind ours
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
    bool activationOwed = false;     // a press left the window inactive for its handler
    std::vector<ControlInstance> controls;
    std::vector<HWND> disabledByModal;
};

std::unique_ptr<ControlImpl> MakeControlImpl(ControlKind kind);

// Event delivery, with the event rules (suppression, bindings, activation).
void DeliverEvent(WindowState& window, int control, EventKind event, const EventArgs& args = {});
// The control instance behind a control's system window, or nullptr; for
// any window, also one that is not a control of ours.
ControlInstance* ControlFromHwnd(HWND hwnd);
// A press on a picture box or progress bar of a window that moves by
// pressing anywhere starts the system's move; true when that happened.
bool StartMoveByPress(ControlInstance& control, LPARAM pointInControl);
// The answer of a picture box or label to WM_MOUSEACTIVATE, or 0 for the
// default handling. A left press of its own whose event goes to a handler
// does not activate the window: the handler may start the move of another
// window (ListWindow's title moves MainWindow), and the move activates that
// one. Activating the pressed window first would hand the focus from window
// to window twice, and the moved window would learn of the first hand-over
// (X's focus-out) only inside its move loop, as a loss of focus that takes
// the loop's mouse capture (WM_CANCELMODE).
LRESULT PressActivation(ControlInstance& control, HWND hwnd, LPARAM lp);
// The control's left-button-pressed event. A window that PressActivation
// left inactive is activated once the handler is done, unless the handler
// started a window move.
void DeliverPress(ControlInstance& control, const EventArgs& args);
// WM_COMMAND and WM_NOTIFY of child controls, from a form or a container.
bool HandleChildNotification(UINT message, WPARAM wp, LPARAM lp, LRESULT* result);

HINSTANCE RuntimeInstance();

// A window procedure's work, guarded: see GuardedCall.
template <typename Work, typename Fallback>
LRESULT GuardedWindowCall(Work&& work, Fallback&& fallback) noexcept {
    return GuardedCall(work, fallback);
}
