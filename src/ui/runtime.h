// The window runtime: loads the window definitions, delivers their events to
// the program's handlers, and runs the program's end.
//
// Threads. The program has one user-interface thread: the one that called
// PrepareRuntime. Windows, controls, properties, handlers and the end
// sequence live there, and every function below must be called on it, except:
//   - RunOnUiThread, ProgramIsEnding, EndProgram and FailOutOfMemory, which
//     any thread may call;
//   - ProgramDirectory and ProgramFileName, set once by PrepareRuntime before
//     any other thread starts and read-only afterwards.
// Another thread never opens or changes a window or a message box itself
// (LoadWindow refuses it, ShowMessageBox still shows, and both say so in the
// log): it posts a routine with RunOnUiThread, which runs as a message on
// the user-interface thread, in the order posted, and not at all once the
// end has begun. Handlers therefore run one at a time, and the runtime's
// state needs no lock, except what the functions above read: the end's flag
// and the post target, which are atomic or lock-guarded (ui_thread_seam.h).
// A routine that runs on another thread (a download's events, say) uses only
// the functions above.
#pragma once

#include <exception>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/log.h"
#include "text/text.h"
#include "ui/ui_thread_seam.h"
#include "ui/window_definition.h"

struct EventArgs {
    int keyCode = 0;    // key events: the key pressed
    int modifiers = 0;  // key events: Ctrl 1, Shift 2, Alt 4 held
    int buttons = 0;    // mouse events: the buttons and keys held, as the system's MK_ flags
    int x = 0, y = 0;   // mouse events: pointer position in the control
};

using HandlerRoutine = void (*)(const EventArgs&);

// What a program hands the runtime: its window definitions (a window's
// WindowRef is its place in the list), the routine of each handler number
// (nullptr: the event goes unhandled), the address that a browser box's
// start path is relative to ("http://host:port"), the resource number of the
// windows' icon, and the title of the boxes that say it cannot go on.
struct RuntimeSetup {
    std::span<const WindowDef* const> windows;
    std::span<const HandlerRoutine> handlers;
    Text pageBase;
    int iconResource = 0;
    Text title;
};

// Start-up. Prepares COM, the program directory (made current), the hidden
// window, the control kinds, and reads the window definitions. False when the
// definitions cannot be read.
bool PrepareRuntime(const RuntimeSetup& setup);
void SetExitHook(void (*hook)());
// A service's release, run by the end sequence after the exit hook (newest first).
void AddShutdownStep(void (*step)());

// Loads a window; a modal load returns only after the window has been closed.
bool LoadWindow(WindowRef window, bool modal);
// Asks a loaded window to close, as its close box does. The close happens once
// the current message has been handled, so a handler may close its own window.
// (Not the Win32 function of that name, which minimises a window.)
void CloseWindow(WindowRef window);
// The event loop of the program: runs until a quit request, then returns 0.
int RunEventLoop();
// Runs the end sequence (once, on the user-interface thread) and ends the
// process. From another thread: sends the request to the user-interface
// thread and waits there for ever; the end sequence runs on that thread.
[[noreturn]] void EndProgram(int exitCode);
// The start failed: a message box, then the end with exit code -1, no exit hook.
[[noreturn]] void FailStart(const Text& message);
// Memory that was asked for cannot be had: the error message box, then the
// end with exit code -1, no exit hook and no event any more.
[[noreturn]] void FailOutOfMemory() noexcept;
// Runs work so that no exception leaves it: memory that cannot be had ends the
// program through FailOutOfMemory; any other exception ends the work and is
// logged, and fallback gives the result (for a window procedure, the
// system's handling of the message). For window procedures, COM methods and
// the program's entry, which no exception may cross.
template <typename Work, typename Fallback>
auto GuardedCall(Work&& work, Fallback&& fallback) noexcept -> decltype(work()) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        FailOutOfMemory();
    } catch (const std::exception& e) {
        LogF("guard", "exception ended the work: %s", e.what());
    } catch (...) {
        Log("guard", "exception of unknown type ended the work");
    }
    try {
        return fallback();
    } catch (const std::bad_alloc&) {
        FailOutOfMemory();
    } catch (...) {
        return decltype(work())();
    }
}

// True once the end sequence has begun. Any thread.
bool ProgramIsEnding();
// Runs routine on the user-interface thread, once, from any thread, without
// waiting; dropped once the end sequence has begun. The routine carries its
// own state (a lambda's captures), so nothing needs a global to cross.
void RunOnUiThread(UiRoutine routine);

// Dispatches the messages waiting in the queue until it is empty or the next
// one is the quit message, which stays.
void PumpWaitingMessages();
// Waits ms milliseconds while dispatching the window messages that arrive;
// returns at the first check after more than ms have passed.
void DelayWithEvents(int ms);

const Text& ProgramDirectory();
const Text& ProgramFileName();

bool IsLoaded(WindowRef window);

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
// (the system's own tag of a window handle, so that this header needs no <windows.h>)
struct HWND__* WindowHandle(ControlRef ref);  // NOLINT(bugprone-reserved-identifier)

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
struct IWebBrowser2* BrowserObject(ControlRef browser);

// The clipboard's text, or the empty text when it holds none or cannot be opened.
Text ClipboardText();

// The two sides of ShowMessageBox. The style is the system's own number
// (the values of MB_OK, MB_YESNO, …, checked where the box is opened); the
// answer is numbered as the program reads it, not as the system's IDOK … IDNO.
namespace box_style {
inline constexpr unsigned kOk = 0, kYesNo = 4, kIconWarning = 48, kIconInformation = 64,
                          kSystemModal = 4096, kTaskModal = 8192;
}  // namespace box_style
namespace box_answer {
inline constexpr int kOk = 0, kCancel = 1, kAbort = 2, kRetry = 3, kIgnore = 4, kYes = 5, kNo = 6;
}  // namespace box_answer

// The system message box: no owner window, task-modal unless the style asks
// for system-modal, the title "信息：" when none is given; style is made of
// box_style, the answer is one of box_answer.
int ShowMessageBox(const Text& text, unsigned style = 0, const Text* title = nullptr);
