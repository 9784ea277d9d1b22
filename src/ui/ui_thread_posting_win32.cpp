// Routines posted to the user-interface thread: each is a message to the
// hidden window, which also takes the end request of another thread.
#include <windows.h>

#include <memory>

#include "ui/control_instance_win32.h"
#include "ui/runtime_state_win32.h"

namespace tavelo {

namespace {

void RunPostedRoutine(WPARAM wp) {
    const std::unique_ptr<UiRoutine> routine(reinterpret_cast<UiRoutine*>(wp));
    if (routine && *routine && !R().seam.Ending()) (*routine)();
}

}  // namespace

bool PostToHiddenWindow(void* hidden, std::unique_ptr<UiRoutine>& routine) {
    if (!PostMessageW(static_cast<HWND>(hidden), kRunRoutineMessage,
                      reinterpret_cast<WPARAM>(routine.get()), 0))
        return false;
    // The message owns it now. One still queued when the hidden window goes
    // at the end is never run and never released: the process ends then.
    static_cast<void>(routine.release());
    return true;
}

LRESULT CALLBACK HiddenProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return GuardedWindowCall(
        [&] {
            if (msg == kEndProgramMessage) RunEndSequence(static_cast<int>(wp));
            if (msg == kRunRoutineMessage) RunPostedRoutine(wp);
            return DefWindowProcW(hwnd, msg, wp, lp);
        },
        [&] { return DefWindowProcW(hwnd, msg, wp, lp); });
}

bool ProgramIsEnding() {
    return R().seam.Ending();
}

void RunOnUiThread(UiRoutine routine) {
    R().seam.Post(std::move(routine));
}

}  // namespace tavelo
