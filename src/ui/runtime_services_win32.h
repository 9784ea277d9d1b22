// What the control kinds, the Tab order and the tests may reach of the
// runtime's state.
#pragma once

#include <windows.h>

#include <span>
#include <string_view>

#include "ui/control_instance_win32.h"

namespace tavelo {

WindowState& WindowStateOf(WindowRef window);
// Every window of the definitions, loaded or not.
std::span<WindowState> WindowStates();
// The state of the program's window whose system window is root, or nullptr.
WindowState* FormState(HWND root);
HWND HiddenWindow();
HINSTANCE RuntimeInstance();
// A page path (a browser box's start page) as an address under the page base.
Text PageAddress(std::string_view path);
// The thread that prepared the runtime; 0 before.
DWORD UiThreadId();

}  // namespace tavelo
