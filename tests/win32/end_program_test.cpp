// The end of the program, seen from outside: the exit hook runs once, on the
// user-interface thread, also when a worker thread asks for the end.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../support/message_box_answerer_win32.h"

namespace {

std::wstring ProbePath() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"end_program_probe.exe";
}

// Runs the probe to its end; returns its exit code, or -2 after a time-out.
DWORD RunProbe(const std::wstring& mode, const std::string& log, int answer = 0) {
    std::wstring cmd =
        L"\"" + ProbePath() + L"\" " + mode + L" " + std::wstring(log.begin(), log.end());
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return static_cast<DWORD>(-3);
    DWORD code = static_cast<DWORD>(-2);
    {
        std::unique_ptr<MessageBoxAnswerer> user;
        if (answer) user = std::make_unique<MessageBoxAnswerer>(answer, pi.dwProcessId);
        if (WaitForSingleObject(pi.hProcess, 20000) == WAIT_OBJECT_0)
            GetExitCodeProcess(pi.hProcess, &code);
        else
            TerminateProcess(pi.hProcess, 99);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(EndProgram, FromAWorkerThreadRunsTheExitHookOnceOnTheUiThread) {
    const std::string log = "end_program_worker.log";
    DeleteFileA(log.c_str());
    EXPECT_EQ(RunProbe(L"worker", log), 7u);
    std::vector<std::string> lines = ReadLines(log);
    ASSERT_EQ(lines.size(), 2u);  // no "modal returned": the end came inside the modal loop
    std::string uiThread = lines[0].substr(lines[0].find(' '));
    EXPECT_EQ(lines[0].rfind("ui ", 0), 0u);
    EXPECT_EQ(lines[1], "hook" + uiThread);
}

TEST(EndProgram, AskedAgainWhileItRunsItEndsOnceWithTheFirstCode) {
    const std::string log = "end_program_again.log";
    DeleteFileA(log.c_str());
    EXPECT_EQ(RunProbe(L"again", log), 7u);
    std::vector<std::string> lines = ReadLines(log);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].rfind("hook ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("hook goes on ", 0), 0u);  // the worker's request ended nothing
}

TEST(EndProgram, AFailedStartShowsAMessageAndEndsWithMinusOne) {
    const std::string log = "end_program_fail.log";
    DeleteFileA(log.c_str());
    EXPECT_EQ(RunProbe(L"fail", log, IDOK), static_cast<DWORD>(-1));
    EXPECT_TRUE(ReadLines(log).empty());  // no exit hook
}

}  // namespace
