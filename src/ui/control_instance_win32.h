// A window and its controls as the runtime holds them, and the interface of
// a control kind: what the runtime and the control kinds share.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "ui/runtime.h"

namespace tavelo {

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
    WindowRef id{};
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

// The procedure behind the control's: the system control's own, or
// DefWindowProc for the program's own classes.
inline LRESULT CallNextProcedure(const ControlInstance& self, HWND hwnd, UINT msg, WPARAM wp,
                                 LPARAM lp) {
    return self.systemProc ? CallWindowProcW(self.systemProc, hwnd, msg, wp, lp)
                           : DefWindowProcW(hwnd, msg, wp, lp);
}

inline LRESULT ControlImpl::Next(const ControlInstance& self, HWND hwnd, UINT msg, WPARAM wp,
                                 LPARAM lp) {
    return CallNextProcedure(self, hwnd, msg, wp, lp);
}

std::unique_ptr<ControlImpl> MakeControlImpl(ControlKind kind);

// A window procedure's work, guarded: see GuardedCall.
template <typename Work, typename Fallback>
LRESULT GuardedWindowCall(Work&& work, Fallback&& fallback) noexcept {
    return GuardedCall(work, fallback);
}

}  // namespace tavelo
