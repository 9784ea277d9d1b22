// Properties of windows and controls by number, the named accessors over them
// that the handlers use, and the operations of the tree and the browser box.
#pragma once

#include <variant>

#include "text/text.h"
#include "ui/window_definition.h"

// The system's own tags of a window handle and of the browser object, so
// that this header needs no <windows.h>.
struct HWND__;  // NOLINT(bugprone-reserved-identifier)
struct IWebBrowser2;

namespace tavelo {

// Properties by number. 0 left, 1 top, 2 width, 3 height, 4 tag, 5 visible,
// 6 disabled, 7 mouse pointer act on the stored definition while the window
// is not loaded. Numbers from 8 on exist only while it is loaded; on a closed
// window a write is left out and a read gives 0 or the empty text.
using PropertyValue = std::variant<int, Text>;
PropertyValue GetProperty(ControlRef ref, int number);
// False, and a line in the log, for a property the control has not or a value
// of the wrong type; the write is then left out.
bool SetProperty(ControlRef ref, int number, const PropertyValue& value);

namespace prop {
inline constexpr int kLeft = 0, kTop = 1, kWidth = 2, kHeight = 3, kTag = 4, kVisible = 5,
                     kDisabled = 6, kMousePointer = 7;
// Window
inline constexpr int kCaption = 8, kDisplayState = 18, kAlwaysOnTop = 29;
// Edit box, button, label
inline constexpr int kText = 8;
// Timer
inline constexpr int kTimerInterval = 8;
// Picture box
inline constexpr int kBackColour = 9, kDisplayMode = 11;
// Progress bar
inline constexpr int kProgressLow = 11, kProgressHigh = 12, kProgressPosition = 13;
// Tree box
inline constexpr int kTreeSelection = 16;
// Browser box
inline constexpr int kBrowserTextSize = 8, kBrowserOffline = 9, kBrowserSilent = 10,
                     kBrowserAddress = 11;
}  // namespace prop

// Named accessors over the numbers, as the handlers read.
int GetIntProperty(ControlRef ref, int number);
Text GetText(ControlRef ref);
void SetText(ControlRef ref, const Text& text);
bool GetVisible(ControlRef ref);
void SetVisible(ControlRef ref, bool visible);
int GetLeft(ControlRef ref);
int GetTop(ControlRef ref);
int GetWidth(ControlRef ref);
void SetLeft(ControlRef ref, int left);
void SetTop(ControlRef ref, int top);
void SetDisplayState(ControlRef window, int state);
void SetAlwaysOnTop(ControlRef window, bool onTop);
void SetFocusTo(ControlRef ref);
// The system's move loop for window, as if its caption had been pressed;
// returns when the button is let go. For the handlers of title strips.
void MoveWindowByCaption(ControlRef window);

// The system window of a window or control; nullptr while it is not loaded.
HWND__* WindowHandle(ControlRef ref);

// Tree operations: items by their 0-based index in pre-order.
void TreeClear(ControlRef tree);
int TreeAddItem(ControlRef tree, int parentIndex, const Text& text);
int TreeAddTopLevel(ControlRef tree, const Text& text);
void TreeExpand(ControlRef tree, int index);
int TreeCount(ControlRef tree);
Text TreeItemText(ControlRef tree, int index);
int TreeSelection(ControlRef tree);
void TreeSelect(ControlRef tree, int index);
// Stops the tree from redrawing while it is filled; the matching end redraws.
void TreeBeginUpdate(ControlRef tree);
void TreeEndUpdate(ControlRef tree);

// Browser box.
void BrowserRefresh(ControlRef browser);
// The browser box's web-browser object, borrowed; nullptr while not loaded.
IWebBrowser2* BrowserObject(ControlRef browser);

}  // namespace tavelo
