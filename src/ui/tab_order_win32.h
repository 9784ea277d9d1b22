// Moving the keyboard focus with Tab and Shift+Tab.
#pragma once

#include <windows.h>

namespace tavelo {

// A Tab key-down for a window of the program: the focus moves to the next
// tab-stop control of the active window in the order the window creates its
// controls (Shift: the one before), round from the last to the first. Only
// controls that can be seen take part: shown, enabled, and lying at least
// partly inside every parent's client area, so the stores outside their
// window never get the focus. True when the key was taken.
bool MoveFocusByTab(const MSG& msg);

}  // namespace tavelo
