// The window runtime: loads the window definitions, delivers their events to
// the program's handlers, and runs the program's end. With the properties,
// the message box and the clipboard, the one header a handler includes.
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
#include "ui/clipboard.h"
#include "ui/message_box.h"
#include "ui/properties.h"
#include "ui/ui_thread_seam.h"
#include "ui/window_definition.h"

namespace tavelo {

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

}  // namespace tavelo
