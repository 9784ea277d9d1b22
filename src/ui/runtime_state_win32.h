// The runtime's own state, shared by its files: the windows, their bindings,
// the hidden window, the end's progress. User-interface thread only, but for
// what the seam guards.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/scoped_gdi_win32.h"
#include "ui/control_instance_win32.h"
#include "ui/ui_thread_seam.h"

namespace tavelo {

inline constexpr wchar_t kFormClass[] = L"TaveloForm";
inline constexpr wchar_t kHiddenClass[] = L"TaveloHidden";
// The hidden window's messages: the end, a posted routine; a form's own:
// the activation event that waits for its message to be done.
inline constexpr UINT kEndProgramMessage = WM_APP + 1;
inline constexpr UINT kRunRoutineMessage = WM_APP + 2;
inline constexpr UINT kActivationMessage = WM_APP + 3;

struct ResolvedBinding {
    int control;
    EventKind event;
    uint8_t handler;
};

struct Runtime {
    HINSTANCE instance = nullptr;
    std::vector<HandlerRoutine> handlers;
    Text pageBase;
    std::wstring title;  // of the boxes that say the program cannot go on
    std::vector<WindowState> windows;
    std::vector<std::vector<ResolvedBinding>> bindings;  // per window
    // User-interface thread only; other threads reach it through the seam.
    HWND hiddenWindow = nullptr;
    // Written once at start, before any other thread of the program runs.
    std::atomic<DWORD> uiThread{0};
    UiThreadSeam seam;  // the end's flag and the post target, for every thread
    void (*exitHook)() = nullptr;
    // The end sequence has begun, and the exit code it ends with: a second
    // request while it runs (a handler of the exit hook, a thread) changes nothing.
    bool endRunning = false;
    int endExitCode = 0;
    bool loopStarted = false;
    int suppressCount = 0;
    bool inActivationHandler = false;
    int moveLoops = 0;          // the system's move or size loops running on this thread
    unsigned movesStarted = 0;  // move or size loops begun so far
    bool oleReady = false;
    Text programDirectory;
    Text programFileName;
    UniqueIcon bigIcon, smallIcon;
    std::vector<void (*)()> shutdownSteps;
};

Runtime& R();

// The handler routine bound to the event of a window's control, or nullptr.
HandlerRoutine BoundHandler(const WindowState& window, int control, EventKind event);
bool AnyWindowLoaded();

// The runtime's files, one job each, reach one another through these.
void ReadProgramPaths();
// False when a definition is wrong, or the number of windows changes while one is loaded.
bool ReadDefinitions(std::span<const WindowDef* const> windows);
LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK HiddenProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
bool PostToHiddenWindow(void* hidden, std::unique_ptr<UiRoutine>& routine);
void CloseRequest(WindowState& w);
// Disables the other top-level windows and dispatches until the modal window
// has gone; a quit request is left for the outer loop.
void RunModal(WindowState& w);
void RunEndSequence(int exitCode);

}  // namespace tavelo
