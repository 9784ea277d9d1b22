/*
 * Runs the program under test as a child process and watches it through the handle and process id
 * that CreateProcessW leaves in info_. Start has to succeed before the waits mean anything, since
 * they use that handle. Kill and the destructor also cope with a process that was not started,
 * because info_ begins zeroed. The path helpers turn UTF-8 Unix paths into the form Start takes.
 */
#include "app_process.h"

#include <cwchar>
#include <vector>

#include "../support/process_windows_win32.h"

namespace {

std::wstring Widen(const char* s) {
    // With length -1 the count includes the terminator: "ab" gives n = 3 and a string of 2. An
    // empty string gives 1, a failed conversion 0, and both return empty.
    int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring w(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
    return w;
}

// The driver's environment block with the variables of extra set on top.
std::vector<wchar_t> EnvironmentWith(const std::vector<std::wstring>& extra) {
    std::vector<std::wstring> entries;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1)
            entries.emplace_back(entry);
        FreeEnvironmentStringsW(block);
    }
    const auto nameOf = [](const std::wstring& entry) {
        return entry.substr(0, entry.find(L'=', 1));  // "=C:=C:\" names begin with '='
    };
    for (const std::wstring& set : extra) {
        // Windows ignores case in variable names, so setting Path replaces an inherited PATH; the
        // last of two equal names in extra wins.
        std::erase_if(entries, [&](const std::wstring& e) {
            return _wcsicmp(nameOf(e).c_str(), nameOf(set).c_str()) == 0;
        });
        entries.push_back(set);
    }
    std::vector<wchar_t> block;
    for (const std::wstring& entry : entries) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(L'\0');
    }
    // One more null after the last entry's own ends the block.
    block.push_back(L'\0');
    return block;
}

}  // namespace

AppProcess::~AppProcess() {
    Kill();
    if (info_.hThread) CloseHandle(info_.hThread);
    if (info_.hProcess) CloseHandle(info_.hProcess);
}

bool AppProcess::Start(const std::wstring& exePath,
                       const std::vector<std::wstring>& extraEnvironment) {
    STARTUPINFOW si{sizeof(si)};
    std::wstring cmd = L"\"" + exePath + L"\"";
    std::wstring dir = exePath.substr(0, exePath.find_last_of(L'\\'));
    std::vector<wchar_t> environment;
    if (!extraEnvironment.empty()) environment = EnvironmentWith(extraEnvironment);
    // CreateProcessW may write into the command line, hence the mutable cmd; a null environment
    // passes on the driver's.
    return CreateProcessW(
               exePath.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
               environment.empty() ? nullptr : environment.data(), dir.c_str(), &si, &info_) != 0;
}

HWND AppProcess::WaitForWindow(const std::wstring& caption, DWORD timeoutMs) const {
    DWORD start = GetTickCount();
    do {
        if (HWND found = FindProcessWindow(info_.dwProcessId, caption)) return found;
        // Serves as the 50 ms pause between searches and gives up early once the process has
        // ended.
        if (WaitForSingleObject(info_.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

bool AppProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) const {
    if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(info_.hProcess, exitCode) != 0;
}

void AppProcess::Kill() {
    if (info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(info_.hProcess, 99);
        // TerminateProcess can return before the process is gone.
        WaitForSingleObject(info_.hProcess, 5000);
    }
}

std::wstring TaveloExePath() {
    return WinePath(TAVELO_EXE_UNIX_PATH);
}

std::wstring WinePath(const char* unixPath) {
    std::wstring path = Widen(unixPath);
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}
