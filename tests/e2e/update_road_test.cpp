// The update road from outside: the prompt's "是", the update window with its
// progress bar, and the end. The program runs from a folder of its own, so the
// downloaded file lands there.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/loopback_server_win32.h"
#include "control_finder.h"
#include "loopback_program_test.h"
#include "polling.h"
#include "running_program.h"
#include "screenshot_scene.h"
#include "user_input.h"

namespace {

constexpr Place kProgressBar{8, 8, 272, 32};
constexpr wchar_t kUpdateCaption[] = L"在线更新";
constexpr wchar_t kNewFileName[] = L"Tavelo1月22最新.exe";

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A fresh folder under the build tree holding a copy of the program.
std::wstring ProgramCopyIn(const std::wstring& folderName) {
    std::wstring source = WinePath(TAVELO_E2E_EXE_UNIX_PATH);
    std::wstring base = source.substr(0, source.find_last_of(L'\\')) + L"\\update-road";
    CreateDirectoryW(base.c_str(), nullptr);
    std::wstring folder = base + L"\\" + folderName;
    CreateDirectoryW(folder.c_str(), nullptr);
    DeleteFileW((folder + L"\\" + kNewFileName).c_str());
    std::wstring copy = folder + L"\\Tavelo.exe";
    CopyFileW(source.c_str(), copy.c_str(), FALSE);
    return copy;
}

class UpdateRoad : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Start(kLoopbackPort));
        server_.Serve("/gx.txt", {200, "2.0"});
    }
    void TearDown() override {
        program_.Process().Kill();
        server_.Stop();
    }

    // Starts the copy, waits for the prompt and answers "是".
    void StartAndAcceptTheUpdate(const std::wstring& exe) {
        ASSERT_TRUE(program_.Start(exe));
        ASSERT_TRUE(program_.AcceptUpdatePrompt());
    }

    // Presses OK on the message box that says `text`; false when none came.
    bool AnswerMessage(const std::wstring& text) {
        HWND box = program_.WaitForTopLevel(L"提示", 20000);
        if (!box) return false;
        EXPECT_NE(MessageText(box).find(text), std::wstring::npos)
            << "another message than expected";
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    }

    LoopbackServer server_;
    RunningProgram program_;
};

TEST_F(UpdateRoad, YesDownloadsTheNewProgramBesideTheOldOneAndEnds) {
    std::wstring exe = ProgramCopyIn(L"complete");
    std::string newProgram = ReadAll(exe);  // any file will do; the program itself
    ASSERT_GT(newProgram.size(), 100000u);
    server_.Serve("/Tavelo.exe", {200, newProgram, "application/octet-stream"});
    StartAndAcceptTheUpdate(exe);

    HWND update = program_.WaitForTopLevel(kUpdateCaption);
    ASSERT_NE(update, nullptr) << "no update window; download asked for: "
                               << server_.SawRequestFor("/Tavelo.exe") << ", message box: "
                               << (program_.WaitForTopLevel(L"提示", 100) != nullptr);
    HWND bar = FindChildAt(update, kProgressBar);
    ASSERT_TRUE(ControlFound(bar, "the progress bar"));
    // The timer keeps the bar moving while "下载完成" waits for the user.
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) == 100; }, 15000));
    ASSERT_TRUE(AnswerMessage(L"下载完成"));
    DWORD code = 12345;
    ASSERT_TRUE(program_.WaitForExitCode(&code));
    EXPECT_EQ(code, 0u);

    std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
    EXPECT_EQ(ReadAll(folder + L"\\" + kNewFileName), newProgram);
    EXPECT_TRUE(Exists(exe)) << "Windows keeps a running program's file";
    // Five connections asked for their parts (idle ones then split the rest).
    int requests = 0;
    for (const std::string& line : server_.RequestLines())
        if (line.rfind("GET /Tavelo.exe", 0) == 0) ++requests;
    EXPECT_GE(requests, 5);
}

// With no new program to be had, the program says so and goes on as it was.
void ExpectAFailedUpdateLeavesTheProgramRunning(UpdateRoad& t, RunningProgram& program,
                                                const std::wstring& exe) {
    std::string before = ReadAll(exe);
    HWND box = program.WaitForTopLevel(L"提示", 20000);
    ASSERT_NE(box, nullptr) << "no message about the failed download";
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.Main()) != 0; }));
    EXPECT_TRUE(WaitUntil([&] {
        HWND prompt = program.MainControl(main_window::kUpdatePrompt);
        return prompt && !IsWindowVisible(prompt);
    }));
    EXPECT_EQ(program.WaitForTopLevel(kUpdateCaption, 500), nullptr);
    DWORD code = 0;
    EXPECT_FALSE(program.WaitForExitCode(&code, 500)) << "the program ended";
    std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
    EXPECT_FALSE(Exists(folder + L"\\" + kNewFileName));
    EXPECT_EQ(ReadAll(exe), before);
    (void)t;
}

TEST_F(UpdateRoad, A404ForTheProgramFileKeepsTheProgramRunning) {
    std::wstring exe = ProgramCopyIn(L"missing");
    StartAndAcceptTheUpdate(exe);
    ExpectAFailedUpdateLeavesTheProgramRunning(*this, program_, exe);
    EXPECT_TRUE(server_.SawRequestFor("/Tavelo.exe"));
}

TEST_F(UpdateRoad, AProgramFolderBeyondThePathBufferIsAFailedUpdate) {
    // 140 Chinese characters: 280 GBK bytes of path, well inside what Windows
    // itself takes (the folder name is 140 UTF-16 units).
    std::wstring exe = ProgramCopyIn(std::wstring(140, L'\u957f'));
    server_.Serve("/Tavelo.exe", {200, std::string(50000, 'x'), "application/octet-stream"});
    StartAndAcceptTheUpdate(exe);
    ExpectAFailedUpdateLeavesTheProgramRunning(*this, program_, exe);
    EXPECT_FALSE(server_.SawRequestFor("/Tavelo.exe"));
}

// Not a check: holds the update window with its full bar and "下载完成" still
// while the screenshot script takes the picture (see screenshot.sh).
TEST_F(UpdateRoad, ScreenshotScene) {
    const char* dir = SceneFolder();
    if (!dir) GTEST_SKIP() << "run by the screenshot script";
    std::wstring exe = ProgramCopyIn(L"screenshot");
    server_.Serve("/Tavelo.exe", {200, ReadAll(exe), "application/octet-stream"});
    StartAndAcceptTheUpdate(exe);
    HWND update = program_.WaitForTopLevel(kUpdateCaption);
    ASSERT_NE(update, nullptr);
    HWND bar = FindChildAt(update, kProgressBar);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) == 100; }, 15000));
    HWND box = program_.WaitForTopLevel(L"提示", 20000);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(HoldSceneForScreenshot(program_, dir));
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    DWORD code = 0;
    EXPECT_TRUE(program_.WaitForExitCode(&code));
}

}  // namespace
