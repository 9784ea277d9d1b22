// Creating a control's system window at its designed place.
#pragma once

#include <windows.h>

#include "ui/runtime_internal_win32.h"

HWND CreateChildWindow(ControlInstance& self, HWND parent, const wchar_t* className, DWORD style,
                       DWORD exStyle = 0, const wchar_t* text = L"");

// The arguments of a left-button-pressed event: the pointer position in the
// control and the key state of the mouse message.
EventArgs MousePressArgs(WPARAM wp, LPARAM lp);

// Registers a window class of the program's own controls.
bool RegisterControlClass(const wchar_t* name, WNDPROC proc, HBRUSH background = nullptr);
