// Real input, as a user gives it: the system cursor, mouse buttons and keys
// go through SendInput into the window under the pointer or with the focus.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

void MoveMouseTo(POINT at);
void LeftDown();
void LeftUp();
void ClickAt(POINT at);
void DoubleClickAt(POINT at);
// Presses at `from`, waits until the thread of `moving` runs the system's move
// loop, moves to from + (dx, dy) in `steps` even steps and stays there until
// `arrived` holds (or a time-out), then releases.
void DragBy(POINT from, int dx, int dy, HWND moving, const std::function<bool()>& arrived,
            int steps = 10);
// True while the thread of `window` runs the system's move or size loop.
bool InMoveLoop(HWND window);
void PressKey(WORD virtualKey);
// The key pressed while Shift is held.
void PressShifted(WORD virtualKey);
// Each character as its key (letters, digits).
void TypeKeys(const char* keys);
// Replaces the clipboard's content with text (CF_UNICODETEXT); false on failure.
bool PutOnClipboard(const std::wstring& text);
