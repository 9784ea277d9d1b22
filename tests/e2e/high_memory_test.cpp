// The program large-address-aware with everything it allocates above 2 GiB
// (a test build that takes the addresses below 2 GiB before it starts): the
// start, the catalogue read from outside, a double-click that plays an entry,
// and the update download with its threads, sockets and file.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "control_finder.h"
#include "loopback_program_test.h"
#include "player/url_escape.h"
#include "polling.h"
#include "user_input.h"

using namespace tavelo;

namespace {

constexpr unsigned long kTwoGiB = 0x80000000ul;
constexpr Place kProgressBar{8, 8, 272, 32};
// Name under which the update must save what it fetches from /Tavelo.exe, in the folder of the
// running program.
constexpr wchar_t kNewFileName[] = L"Tavelo1月22最新.exe";

// Binary mode keeps the bytes exact for comparing programs. A file that cannot be opened gives an
// empty string, not an error, so callers check for emptiness themselves.
std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Drops the last backslash and what follows it; a path without a backslash comes back whole.
std::wstring Folder(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L'\\'));
}

class HighMemoryTest : public LoopbackProgramTest {
  protected:
    // Starts a copy of the high-memory build in a folder of its own (the
    // update lands beside it) and checks where its memory lies.
    void StartHighProgram() {
        const std::wstring built = WinePath(TAVELO_HIGH_MEMORY_EXE_UNIX_PATH);
        const std::wstring folder = Folder(built) + L"\\high-memory";
        // The result is not checked, since the folder may remain from an earlier run; the copy
        // below fails if there is no folder.
        CreateDirectoryW(folder.c_str(), nullptr);
        exe_ = folder + L"\\Tavelo.exe";
        ASSERT_TRUE(CopyFileW(built.c_str(), exe_.c_str(), FALSE));
        report_ = folder + L"\\report.txt";
        // A report left by an earlier run would otherwise be read as this one's.
        DeleteFileW(report_.c_str());
        // The build writes its report before the program itself begins, and Start returns only
        // once both windows are shown, so the report is complete when it is read below.
        ASSERT_TRUE(program_.Start(exe_, {L"TAVELO_HIGH_MEMORY_REPORT=" + report_}));
        std::map<std::string, unsigned long> seen;
        std::istringstream lines(ReadAll(report_));
        std::string name;
        unsigned long value = 0;
        while (lines >> name >> std::hex >> value) seen[name] = value;
        // Has to come before the lookups: operator[] adds a missing name with value 0, and a
        // missing "left" would then pass as no free addresses.
        ASSERT_FALSE(seen.empty()) << "no report from the high-memory build";
        EXPECT_GE(seen["reserved"], 0x10000000ul) << "less than 256 MiB taken below 2 GiB";
        EXPECT_EQ(seen["left"], 0ul) << "free addresses left below 2 GiB";
        // An allocation that failed is reported as address 0, so it fails this comparison too.
        for (const char* what : {"malloc", "heap", "new", "region"})
            EXPECT_GE(seen[what], kTwoGiB)
                << what << " still below 2 GiB: not large-address-aware?";
    }

    std::wstring exe_;
    std::wstring report_;
};

TEST_F(HighMemoryTest, CatalogueAndADoubleClickWorkAbove2GiB) {
    // An ASSERT inside the helper leaves only the helper; this wrapper makes it end the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(StartHighProgram());
    RemoteTree tree = program_.Tree();
    std::vector<TreeItemView> items;
    // The six items are A, a1, a2, B, b1 and C in pre-order, which makes items[1] the entry a1. A
    // wrong count is recorded, but the test goes on as long as that entry can be indexed.
    EXPECT_TRUE(WaitUntil([&] {
        items = tree.Items();
        return items.size() == 6u;
    })) << "tree has "
        << items.size() << " items";
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[1].text, L"a1");

    HWND linkBox = program_.MainControl(main_window::kLinkBox);
    HWND address = program_.MainControl(main_window::kAddressStore);
    ASSERT_TRUE(ControlFound(linkBox, "the link box"));
    ASSERT_TRUE(ControlFound(address, "the hidden address box"));
    RECT label{};
    ASSERT_TRUE(tree.LabelRect(items[1].item, &label));
    DoubleClickAt({(label.left + label.right) / 2, (label.top + label.bottom) / 2});
    EXPECT_TRUE(WaitUntil(
        [&] { return TextOf(linkBox) == L"http://" TAVELO_E2E_HOST "/media/影片 a1.mp4"; }));
    // The widening below copies char by char, which is right only because the escaped address is
    // plain ASCII.
    const std::string expected = std::string("http://") + kLoopbackHost + "/index1.php#!u=" +
                                 UrlEscape("http://" TAVELO_E2E_HOST "/media/影片 a1.mp4");
    EXPECT_TRUE(WaitUntil(
        [&] { return TextOf(address) == std::wstring(expected.begin(), expected.end()); }));
}

TEST_F(HighMemoryTest, UpdateDownloadWorksAbove2GiB) {
    // Served before the start, because the program asks for its version file while starting up.
    server_.Serve("/gx.txt", {200, "2.0"});
    // A program file is what the update takes: the build itself.
    const std::string newProgram = ReadAll(WinePath(TAVELO_HIGH_MEMORY_EXE_UNIX_PATH));
    // Rules out an unreadable build: an empty newProgram would equal the empty text read from a
    // missing download at the end.
    ASSERT_GT(newProgram.size(), 100000u);
    server_.Serve("/Tavelo.exe", {200, newProgram, "application/octet-stream"});
    ASSERT_NO_FATAL_FAILURE(StartHighProgram());
    const std::wstring target = Folder(exe_) + L"\\" + kNewFileName;
    // With any earlier download gone, a match at the end shows that this run wrote the file.
    DeleteFileW(target.c_str());

    ASSERT_TRUE(program_.AcceptUpdatePrompt());

    HWND update = program_.WaitForTopLevel(L"在线更新");
    ASSERT_NE(update, nullptr) << "no update window";
    HWND bar = FindChildAt(update, kProgressBar);
    ASSERT_TRUE(ControlFound(bar, "the progress bar"));
    // PBM_GETPOS carries no pointers, so it can be sent straight to a control of another process.
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) == 100; }, 15000));
    HWND box = program_.WaitForTopLevel(L"提示", 20000);
    ASSERT_NE(box, nullptr) << "no message at the end of the download";
    // A failed download also ends in a box captioned 提示, so only the text tells success apart.
    EXPECT_NE(MessageText(box).find(L"下载完成"), std::wstring::npos) << "another message";
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // A start value other than 0, so that a code never filled in cannot pass for a clean exit.
    DWORD code = 12345;
    ASSERT_TRUE(program_.WaitForExitCode(&code));
    EXPECT_EQ(code, 0u);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole programs into the test
    // log.
    EXPECT_TRUE(ReadAll(target) == newProgram) << "the downloaded file differs";
    DeleteFileW(target.c_str());
}

}  // namespace
