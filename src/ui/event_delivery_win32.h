// Events from the system's messages to the program's handlers, with the
// event rules: suppression, bindings, activation, the press that moves.
#pragma once

#include <windows.h>

#include "ui/control_instance_win32.h"

namespace tavelo {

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
// window (a title strip that moves the window beside it), and the move
// activates that one. Activating the pressed window first would hand the focus from window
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

}  // namespace tavelo
