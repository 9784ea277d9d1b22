// Finding and reading another process's controls by where they lie.
#pragma once

#include <windows.h>

#include <string>

#include "designed_places.h"

// The direct child of parent whose rectangle, relative to parent's client
// area, is exactly place; nullptr when there is none.
HWND FindChildAt(HWND parent, const Place& place);
// The text of a window of any process (WM_GETTEXT answers across processes).
std::wstring TextOf(HWND window);
RECT ScreenRectOf(HWND window);
// The screen point at the centre of a window, or at an offset from its top-left.
POINT CentreOf(HWND window);
POINT PointIn(HWND window, int dx, int dy);
