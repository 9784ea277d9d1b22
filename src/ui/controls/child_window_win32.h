// Creating a control's system window at its designed place, and the
// procedures that hand its messages to the control.
#pragma once

#include <windows.h>

#include "ui/control_instance_win32.h"
#include "ui/event_delivery_win32.h"

namespace tavelo {

// A window of one of the program's own control classes: the instance comes
// with the creation and is stored at WM_NCCREATE.
HWND CreateChildWindow(ControlInstance& self, HWND parent, const wchar_t* className, DWORD style,
                       DWORD exStyle = 0, const wchar_t* text = L"");

// A system control (edit, tree view, progress bar) with the control's
// procedure put in front of the system's own, found through the window's
// user data: a window property or SetWindowSubclass would cost a Wine server
// round trip on every message (20 000 tree inserts: 5 s).
HWND CreateSystemControl(ControlInstance& self, HWND parent, const wchar_t* className, DWORD style,
                         DWORD exStyle = 0, const wchar_t* text = L"");

// The arguments of a left-button-pressed event: the pointer position in the
// control and the key state of the mouse message.
EventArgs MousePressArgs(WPARAM wp, LPARAM lp);

// Registers a window class of the program's own controls; its procedure
// hands every message to the control's OnMessage.
bool RegisterControlClass(const wchar_t* name, HBRUSH background = nullptr);

}  // namespace tavelo
