// Starts Tavelo.exe as a separate process and finds its windows from outside,
// the way a user or an automation tool sees them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class AppProcess {
  public:
    AppProcess() = default;
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;
    ~AppProcess();

    // Starts the program, with the driver's environment and the variables of
    // extraEnvironment ("NAME=value") on top; false when it could not be started.
    bool Start(const std::wstring& exePath, const std::vector<std::wstring>& extraEnvironment = {});
    DWORD Id() const { return info_.dwProcessId; }
    HANDLE Handle() const { return info_.hProcess; }

    // The first visible top-level window of the process with this caption, or
    // nullptr after the time-out.
    HWND WaitForWindow(const std::wstring& caption, DWORD timeoutMs) const;
    // Waits for the end; returns false on time-out, else stores the exit code.
    bool WaitForExit(DWORD timeoutMs, DWORD* exitCode) const;
    void Kill();

  private:
    PROCESS_INFORMATION info_{};
};

// A Unix path as Wine sees it: the root is drive Z:.
std::wstring WinePath(const char* unixPath);
// The path of the program under test, as Wine sees it.
std::wstring TaveloExePath();
