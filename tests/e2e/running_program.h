// The program under test as a user meets it: its process, its two windows
// and the controls on them, found by their designed places.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app_process.h"
#include "designed_places.h"
#include "remote_tree.h"

inline constexpr wchar_t kMainCaption[] = L"Tavelo";
inline constexpr wchar_t kListCaption[] = L"在线更新列表";

class RunningProgram {
  public:
    // Starts the program and waits until both windows are shown and docked.
    ::testing::AssertionResult Start(const std::wstring& exePath,
                                     const std::vector<std::wstring>& extraEnvironment = {});

    AppProcess& Process() { return process_; }
    HWND Main() const { return main_; }
    HWND List() const { return list_; }

    HWND MainControl(const Place& place) const;
    // The label lying on MainWindow's title strip.
    HWND MainTitleLabel() const;
    HWND ListControl(const Place& place) const;
    RemoteTree Tree() const;

    // ListWindow's right edge on MainWindow's left edge, at the same top.
    bool Docked() const;
    // A shown top-level window of the program with this caption (a message
    // box), or nullptr after the time-out.
    HWND WaitForTopLevel(const std::wstring& caption, DWORD timeoutMs = 10000) const;
    // The update prompt once it is shown, or nullptr after the time-out.
    HWND WaitForUpdatePrompt() const;
    // Waits for the update prompt and clicks its button "是".
    ::testing::AssertionResult AcceptUpdatePrompt() const;
    // Waits for the end of the process; false on time-out.
    bool WaitForExitCode(DWORD* exitCode, DWORD timeoutMs = 15000) const;

  private:
    AppProcess process_;
    HWND main_ = nullptr;
    HWND list_ = nullptr;
};

::testing::AssertionResult ControlFound(HWND control, const char* what);
// What a message box says: the texts of its labels.
std::wstring MessageText(HWND box);
