/*
 * Starts the program and finds its windows and controls for the tests. Start() must succeed first,
 * because it stores the two window handles that the control lookups, Tree() and Docked() work
 * from. Controls are looked up afresh on each call, by place within their parent window.
 */
#include "running_program.h"

#include "control_finder.h"
#include "polling.h"

::testing::AssertionResult RunningProgram::Start(
    const std::wstring& exePath, const std::vector<std::wstring>& extraEnvironment) {
    if (!process_.Start(exePath, extraEnvironment))
        return ::testing::AssertionFailure() << "cannot start program";
    // These waits run one after the other, each with its own limit, and the first that fails names
    // the stage that was not reached.
    main_ = process_.WaitForWindow(kMainCaption, 30000);
    if (!main_) return ::testing::AssertionFailure() << "MainWindow did not show";
    list_ = process_.WaitForWindow(kListCaption, 10000);
    if (!list_) return ::testing::AssertionFailure() << "ListWindow did not show";
    if (!WaitUntil([this] { return Docked(); }))
        return ::testing::AssertionFailure() << "ListWindow is not docked at start";
    return ::testing::AssertionSuccess();
}

HWND RunningProgram::MainControl(const Place& place) const {
    return FindChildAt(main_, place);
}

HWND RunningProgram::MainTitleLabel() const {
    // The label is a child of the strip, not of MainWindow, so the search takes two steps.
    HWND strip = FindChildAt(main_, main_window::kTitleStrip);
    return strip ? FindChildAt(strip, main_window::kTitleLabel) : nullptr;
}

HWND RunningProgram::ListControl(const Place& place) const {
    return FindChildAt(list_, place);
}

RemoteTree RunningProgram::Tree() const {
    return RemoteTree(process_.Handle(), ListControl(list_window::kTree));
}

bool RunningProgram::Docked() const {
    RECT m = ScreenRectOf(main_), l = ScreenRectOf(list_);
    // Exact to the pixel: with MainWindow's left edge at 500, ListWindow must end at 500.
    return l.right == m.left && l.top == m.top && l.right - l.left == list_window::kWidth;
}

HWND RunningProgram::WaitForTopLevel(const std::wstring& caption, DWORD timeoutMs) const {
    return process_.WaitForWindow(caption, timeoutMs);
}

bool RunningProgram::WaitForExitCode(DWORD* exitCode, DWORD timeoutMs) const {
    return process_.WaitForExit(timeoutMs, exitCode);
}

::testing::AssertionResult ControlFound(HWND control, const char* what) {
    if (control) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no control at the designed place of " << what;
}
