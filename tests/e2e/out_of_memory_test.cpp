// Memory that cannot be had: a version file larger than the 32-bit program
// can hold twice. The program shows its error message box and ends with exit
// code -1, instead of ending in the runtime's terminate.
#include <gtest/gtest.h>

#include "loopback_program_test.h"
#include "polling.h"

namespace {

struct BoxQuery {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchMessageBox(HWND hwnd, LPARAM param) {
    auto* q = reinterpret_cast<BoxQuery*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    if (owner != q->processId || !IsWindowVisible(hwnd) || std::wstring(name) != L"#32770")
        return TRUE;
    q->found = hwnd;
    return FALSE;
}

BOOL CALLBACK CollectText(HWND child, LPARAM param) {
    wchar_t text[256] = {};
    GetWindowTextW(child, text, 256);
    *reinterpret_cast<std::wstring*>(param) += text;
    return TRUE;
}

// The texts of the box's controls: its message and its button.
std::wstring BoxTexts(HWND box) {
    std::wstring texts;
    EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

using OutOfMemoryTest = LoopbackProgramTest;

TEST_F(OutOfMemoryTest, AHugeFileEndsInTheErrorBoxAndExitCodeMinusOne) {
    CannedReply huge;
    huge.generatedSize = 3000000000ull;  // 2.8 GiB, more than the 2 GiB of the process
    server_.Serve("/gx.txt", huge);
    ASSERT_TRUE(program_.Process().Start(WinePath(TAVELO_E2E_EXE_UNIX_PATH)));
    BoxQuery q{program_.Process().Id(), nullptr};
    EXPECT_TRUE(WaitUntil(
        [&] {
            EnumWindows(MatchMessageBox, reinterpret_cast<LPARAM>(&q));
            return q.found != nullptr ||
                   WaitForSingleObject(program_.Process().Handle(), 0) == WAIT_OBJECT_0;
        },
        100000));
    ASSERT_NE(q.found, nullptr) << "no error message box";
    wchar_t caption[32] = {};
    GetWindowTextW(q.found, caption, 32);
    EXPECT_EQ(std::wstring(caption), L"Tavelo");
    EXPECT_NE(BoxTexts(q.found).find(L"内存不足"), std::wstring::npos) << "not the memory message";
    // No window of the program was shown: the fetch ran inside the start-up.
    EXPECT_EQ(program_.Process().WaitForWindow(kListCaption, 0), nullptr);
    PostMessageW(q.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    DWORD exitCode = 0;
    ASSERT_TRUE(program_.WaitForExitCode(&exitCode, 15000));
    EXPECT_EQ(exitCode, static_cast<DWORD>(-1));
}

}  // namespace
