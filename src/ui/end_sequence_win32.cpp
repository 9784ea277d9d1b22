// The end of the program: the exit hook, the controls' and the services'
// release, the hidden window, then the process ends; and the two failures
// that end it at once.
#include <windows.h>
#include <ole2.h>

#include <atomic>

#include "base/encoding_win32.h"
#include "base/log.h"
#include "ui/runtime_state_win32.h"

namespace tavelo {

void RunEndSequence(int exitCode) {
    Runtime& rt = R();
    if (rt.endRunning) return;
    rt.endRunning = true;
    rt.endExitCode = exitCode;
    ++rt.suppressCount;
    rt.seam.MarkEnding();
    LogF("end", "sequence begins, exit code %d", exitCode);
    if (void (*hook)() = rt.exitHook) {
        rt.exitHook = nullptr;
        Log("end", "exit hook");
        hook();
    }
    for (WindowState& w : rt.windows)
        for (ControlInstance& c : w.controls)
            if (c.impl) c.impl->Shutdown();
    // Last registered, first run.
    for (size_t i = rt.shutdownSteps.size(); i-- > 0;) rt.shutdownSteps[i]();
    rt.seam.Close();
    if (rt.hiddenWindow) DestroyWindow(rt.hiddenWindow);
    rt.hiddenWindow = nullptr;
    rt.bigIcon.Reset();
    rt.smallIcon.Reset();
    if (rt.oleReady) OleUninitialize();
    LogF("end", "windows and steps closed, process ends with %d", exitCode);
    // Terminated, not exited: the download's threads may be anywhere, and a
    // lock one of them held must not stall the libraries' detach handlers.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
}

void SetExitHook(void (*hook)()) {
    R().exitHook = hook;
}

void AddShutdownStep(void (*step)()) {
    R().shutdownSteps.push_back(step);
}

void EndProgram(int exitCode) {
    Runtime& rt = R();
    if (GetCurrentThreadId() != rt.uiThread.load()) {
        const auto hidden = static_cast<HWND>(rt.seam.Target());
        if (!hidden) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
        // A window destroyed meanwhile fails the call at once: the end
        // sequence already runs on the user-interface thread.
        SendMessageW(hidden, kEndProgramMessage, static_cast<WPARAM>(exitCode), 0);
        // The user-interface thread ends the process; this thread waits for it.
        for (;;) Sleep(INFINITE);
    }
    // Called again from inside the end sequence: the caller may not go on, so
    // the end comes now, with the code the sequence was started with.
    if (rt.endRunning) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(rt.endExitCode));
    RunEndSequence(exitCode);
    for (;;) Sleep(INFINITE);
}

namespace {

// The program's title, or the system's own where none was handed over.
const wchar_t* BoxTitle() {
    return R().title.empty() ? nullptr : R().title.c_str();
}

}  // namespace

void FailStart(const Text& message) {
    std::wstring text = GbkToWide(message);
    MessageBoxW(nullptr, text.c_str(), BoxTitle(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
    ExitProcess(static_cast<UINT>(-1));
}

[[noreturn]] void FailOutOfMemory() noexcept {
    // A second failure while the box is up (its own loop dispatches) ends at once.
    static std::atomic<bool> failing{false};
    if (failing.exchange(true)) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1));
    Log("end", "out of memory");
    if (GetCurrentThreadId() == R().uiThread.load()) {
        ++R().suppressCount;
        R().seam.MarkEnding();
    }
    MessageBoxW(nullptr, L"内存不足，程序无法继续运行。", BoxTitle(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1));
    for (;;) Sleep(INFINITE);
}

}  // namespace tavelo
