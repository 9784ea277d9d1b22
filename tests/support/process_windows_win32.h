// The top-level windows of a process, found from any process the way a user
// or an automation tool sees them. Shared by the test drivers and the
// benchmarks.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The visible top-level windows of the process, in the system's order.
std::vector<HWND> VisibleProcessWindows(DWORD processId);
// The first of them captioned `caption`, or nullptr.
HWND FindProcessWindow(DWORD processId, const std::wstring& caption);
