/*
 * Starts the program, keeps the handles of its two windows and finds controls by place each time
 * they are asked for. Start has to succeed first, because the lookups search below the handles it
 * stores. A control that is not found comes back as nullptr, which ControlFound turns into a
 * readable failure.
 */
#include "running_program.h"

#include "control_finder.h"
#include "polling.h"
#include "user_input.h"

::testing::AssertionResult RunningProgram::Start(
    const std::wstring& exePath, const std::vector<std::wstring>& extraEnvironment) {
    if (!process_.Start(exePath, extraEnvironment))
        return ::testing::AssertionFailure() << "cannot start program";
    main_ = process_.WaitForWindow(kMainCaption, 30000);
    if (!main_) return ::testing::AssertionFailure() << "MainWindow did not show";
    list_ = process_.WaitForWindow(kListCaption, 10000);
    if (!list_) return ::testing::AssertionFailure() << "ListWindow did not show";
    // Being visible does not yet mean being in position, so the docking is polled as well.
    if (!WaitUntil([this] { return Docked(); }))
        return ::testing::AssertionFailure() << "ListWindow is not docked at start";
    return ::testing::AssertionSuccess();
}

HWND RunningProgram::MainControl(const Place& place) const {
    return FindChildAt(main_, place);
}

// The label is a child of the strip, not of MainWindow, hence two lookups.
HWND RunningProgram::MainTitleLabel() const {
    HWND strip = FindChildAt(main_, main_window::kTitleStrip);
    return strip ? FindChildAt(strip, main_window::kTitleLabel) : nullptr;
}

HWND RunningProgram::ListControl(const Place& place) const {
    return FindChildAt(list_, place);
}

RemoteTree RunningProgram::Tree() const {
    return RemoteTree(process_.Handle(), ListControl(list_window::kTree));
}

// Exact to the pixel: with MainWindow's left edge at 500, ListWindow must end at 500 and begin at
// 500 - kWidth.
bool RunningProgram::Docked() const {
    RECT m = ScreenRectOf(main_), l = ScreenRectOf(list_);
    return l.right == m.left && l.top == m.top && l.right - l.left == list_window::kWidth;
}

HWND RunningProgram::WaitForTopLevel(const std::wstring& caption, DWORD timeoutMs) const {
    return process_.WaitForWindow(caption, timeoutMs);
}

HWND RunningProgram::WaitForUpdatePrompt() const {
    HWND prompt = nullptr;
    // The control is looked up again in each round, and its existence is not enough: it may be
    // there but hidden. The result of the wait is dropped, so the return line tests both
    // conditions once more.
    WaitUntil([&] {
        prompt = MainControl(main_window::kUpdatePrompt);
        return prompt && IsWindowVisible(prompt);
    });
    return prompt && IsWindowVisible(prompt) ? prompt : nullptr;
}

::testing::AssertionResult RunningProgram::AcceptUpdatePrompt() const {
    HWND prompt = WaitForUpdatePrompt();
    if (!prompt) return ::testing::AssertionFailure() << "no update prompt for version 2.0";
    HWND yes = FindChildAt(prompt, main_window::kPromptYes);
    if (!yes) return ControlFound(yes, "the button 是");
    // Returns right after the click; callers wait for its effect themselves.
    ClickAt(CentreOf(yes));
    return ::testing::AssertionSuccess();
}

bool RunningProgram::WaitForExitCode(DWORD* exitCode, DWORD timeoutMs) const {
    return process_.WaitForExit(timeoutMs, exitCode);
}

::testing::AssertionResult ControlFound(HWND control, const char* what) {
    if (control) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no control at the designed place of " << what;
}

// Joins the direct children of class Static without a separator, leaving out the buttons. A box
// without labels gives an empty string, so callers search for a phrase in the result.
std::wstring MessageText(HWND box) {
    std::wstring said;
    for (HWND c = FindWindowExW(box, nullptr, L"Static", nullptr); c;
         c = FindWindowExW(box, c, L"Static", nullptr))
        said += TextOf(c);
    return said;
}
