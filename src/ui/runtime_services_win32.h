// Runtime pieces used by the control kinds and the program's own services.
#pragma once

#include <windows.h>

#include "ui/runtime_internal_win32.h"

// Registers the window classes of the control kinds.
bool RegisterControlClasses();
WindowState& WindowStateOf(WindowId id);
HWND HiddenWindow();
// The thread that prepared the runtime; 0 before.
DWORD UiThreadId();
