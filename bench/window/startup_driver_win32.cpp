// Start-up from outside: starts a program, polls every millisecond for a
// visible top-level window of that process captioned "Tavelo", and records
// the time from just before CreateProcess to that moment. Then ends the
// process and waits for its exit before the next start.
// With "both" it waits for ListWindow ("在线更新列表") to be visible as well.
// Usage: startup_driver PROGRAM.exe [RUNS] [LABEL] [both]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "bench_timing_win32.h"

namespace {

struct Search {
    DWORD processId;
    const wchar_t* caption;
    HWND found;
};

BOOL CALLBACK CheckWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner != search->processId || !IsWindowVisible(hwnd)) return TRUE;
    wchar_t caption[16] = {};
    GetWindowTextW(hwnd, caption, 16);
    if (std::wcscmp(caption, search->caption) != 0) return TRUE;
    search->found = hwnd;
    return FALSE;
}

HWND VisibleWindow(DWORD processId, const wchar_t* caption) {
    Search search{processId, caption, nullptr};
    EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool gBothWindows = false;

bool Shown(DWORD processId) {
    if (!VisibleWindow(processId, L"Tavelo")) return false;
    return !gBothWindows || VisibleWindow(processId, L"在线更新列表");
}

class ProcessHandles {
  public:
    ProcessHandles() = default;
    ProcessHandles(const ProcessHandles&) = delete;
    ProcessHandles& operator=(const ProcessHandles&) = delete;
    ~ProcessHandles() {
        if (info.hThread) CloseHandle(info.hThread);
        if (info.hProcess) CloseHandle(info.hProcess);
    }
    PROCESS_INFORMATION info{};
};

// Milliseconds to the visible window, or a negative value on failure.
double TimeOneStart(const std::wstring& program, int timeoutMs) {
    std::wstring commandLine = L"\"" + program + L"\"";
    std::wstring directory = program.substr(0, program.find_last_of(L"\\/"));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ProcessHandles process;
    const double begin = NowMs();
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.c_str(), &startup, &process.info)) {
        std::fprintf(stderr, "CreateProcess failed: %lu\n", GetLastError());
        return -1;
    }
    double elapsed = -2;
    for (;;) {
        if (Shown(process.info.dwProcessId)) {
            elapsed = NowMs() - begin;
            break;
        }
        if (WaitForSingleObject(process.info.hProcess, 0) == WAIT_OBJECT_0) {
            std::fprintf(stderr, "the program ended before its window showed\n");
            return -3;
        }
        if (NowMs() - begin > timeoutMs) {
            std::fprintf(stderr, "no visible window after %d ms\n", timeoutMs);
            break;
        }
        Sleep(1);
    }
    TerminateProcess(process.info.hProcess, 0);
    WaitForSingleObject(process.info.hProcess, 10000);
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_driver PROGRAM.exe [RUNS] [LABEL]\n");
        return 2;
    }
    int wideLength = MultiByteToWideChar(CP_ACP, 0, argv[1], -1, nullptr, 0);
    std::wstring program(wideLength > 0 ? wideLength : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, argv[1], -1, program.data(), wideLength);
    program.resize(std::wcslen(program.c_str()));
    int runs = argc > 2 ? std::atoi(argv[2]) : 10;
    if (runs < 1) runs = 1;
    const char* label = argc > 3 ? argv[3] : "start to visible window";
    gBothWindows = argc > 4 && std::strcmp(argv[4], "both") == 0;

    // One start that is not counted: it loads the files into the page cache.
    TimeOneStart(program, 20000);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double ms = TimeOneStart(program, 20000);
        if (ms < 0) return 1;
        times.push_back(ms);
    }
    PrintRow(label, times, "ms");
    return 0;
}
