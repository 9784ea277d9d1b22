// A service host that accepts and never answers: the program starts with one
// time-out, not one per file, and every store holds the empty text. A host
// that answers late is no silent host: every answer is taken.
#include <gtest/gtest.h>

#include "catalogue_refresh.h"
#include "control_finder.h"
#include "loopback_program_test.h"
#include "polling.h"
#include "user_input.h"

namespace {

using list_window::kCategoryStore;
using list_window::kEntryStore;
using list_window::kLinkStore;

using SilentServiceTest = LoopbackProgramTest;

TEST_F(SilentServiceTest, BothWindowsShowAfterOneTimeOutWithEmptyStores) {
    CannedReply silent;
    silent.silent = true;
    for (const char* path : {"/gx.txt", "/zaixian.txt", "/zaixian1.txt", "/liebiao.txt"})
        server_.Serve(path, silent);
    StartProgram();
    // Only the first file was asked for: the host had let it time out.
    EXPECT_TRUE(server_.SawRequestFor("/gx.txt"));
    for (const char* path : {"/zaixian.txt", "/zaixian1.txt", "/liebiao.txt"})
        EXPECT_FALSE(server_.SawRequestFor(path)) << path;
    for (const Place& store : {kCategoryStore, kEntryStore, kLinkStore}) {
        HWND box = program_.ListControl(store);
        ASSERT_TRUE(ControlFound(box, "a catalogue store"));
        EXPECT_EQ(TextOf(box), L"");
    }
    EXPECT_TRUE(program_.Tree().Items().empty());
    EXPECT_FALSE(IsWindowVisible(program_.MainControl(main_window::kUpdatePrompt)));
}

int RequestsFor(const LoopbackServer& server, const std::string& path) {
    return static_cast<int>(server.RequestHeadsFor(path).size());
}

constexpr const char* kCatalogueFiles[] = {"/zaixian.txt", "/zaixian1.txt", "/liebiao.txt"};

// Answers past the connect time-out: the version file alone (a 404 page from
// a busy server), or every file.
struct LateService {
    const char* name;
    bool everyFileLate;
};

class LateServiceTest : public LoopbackProgramTestWith<LateService> {
  protected:
    void ExpectTheExampleCatalogue() {
        EXPECT_EQ(TextOf(program_.ListControl(kCategoryStore)), L"A\r\nB\r\nC\r\n");
        EXPECT_EQ(TextOf(program_.ListControl(kEntryStore)), L"\r\na1\r\na2\r\n\r\nb1\r\n");
        EXPECT_NE(TextOf(program_.ListControl(kLinkStore)), L"");
        EXPECT_EQ(program_.Tree().Items().size(), 6u);
    }
};

TEST_P(LateServiceTest, EveryAnswerIsTakenAndARefreshAsksAgain) {
    constexpr int kLateMs = 6000;
    CannedReply version = GetParam().everyFileLate
                              ? CannedReply{200, "1.9"}
                              : CannedReply{404, "<html>404 Not Found</html>", "text/html"};
    version.answerDelayMs = kLateMs;
    server_.Serve("/gx.txt", version);
    if (GetParam().everyFileLate) {
        const char* texts[] = {kCategoryFile, kEntryFile, kLinkFile};
        for (int i = 0; i < 3; ++i) {
            CannedReply late{200, texts[i]};
            late.answerDelayMs = kLateMs;
            server_.Serve(kCatalogueFiles[i], late);
        }
    }
    StartProgram();
    const ULONGLONG shown = GetTickCount64();
    for (const char* path : kCatalogueFiles) EXPECT_EQ(RequestsFor(server_, path), 1) << path;
    ExpectTheExampleCatalogue();
    EXPECT_FALSE(IsWindowVisible(program_.MainControl(main_window::kUpdatePrompt)));

    // Within the 15 s a silent host would be left alone for.
    ASSERT_LT(GetTickCount64() - shown, 15000u);
    EXPECT_EQ(RefreshAndAnswer(program_, 3 * kLateMs + 10000), L"刷新完成");
    for (const char* path : kCatalogueFiles) EXPECT_EQ(RequestsFor(server_, path), 2) << path;
    ExpectTheExampleCatalogue();
}

std::string LateServiceName(const ::testing::TestParamInfo<LateService>& c) {
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(Late, LateServiceTest,
                         ::testing::Values(LateService{"VersionFileA404", false},
                                           LateService{"EveryFile", true}),
                         LateServiceName);

// The catalogue stores from outside: read and written with WM_GETTEXT and
// WM_SETTEXT like any edit box, and the program uses what was set.
using StoresFromOutsideTest = LoopbackProgramTest;

std::wstring Wide(const std::string& gbk) {
    int n = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), n);
    return wide;
}

TEST_F(StoresFromOutsideTest, ReadAndWrittenWithTheEditBoxMessages) {
    const std::string links =
        std::string(kLinkFile) + "x\x80\xFF" + std::string(100 * 1024, 'y') + "[结束]\r\n";
    server_.Serve("/liebiao.txt", {200, links});
    StartProgram();
    HWND linkStore = program_.ListControl(kLinkStore);
    HWND entryStore = program_.ListControl(kEntryStore);
    HWND linkBox = program_.MainControl(main_window::kLinkBox);
    ASSERT_TRUE(ControlFound(linkStore, "the link store"));
    ASSERT_TRUE(ControlFound(entryStore, "the entry store"));
    wchar_t name[16] = {};
    GetClassNameW(linkStore, name, 16);
    EXPECT_EQ(_wcsicmp(name, L"Edit"), 0);
    EXPECT_TRUE(TextOf(linkStore) == Wide(links));
    EXPECT_EQ(TextOf(entryStore), Wide(kEntryFile));

    const std::wstring replaced = L"a1http://" TAVELO_E2E_HOST "/新的 a1.mp4[结束]\r\n";
    ASSERT_TRUE(SendMessageTimeoutW(linkStore, WM_SETTEXT, 0,
                                    reinterpret_cast<LPARAM>(replaced.c_str()), SMTO_ABORTIFHUNG,
                                    5000, nullptr));
    EXPECT_EQ(TextOf(linkStore), replaced);
    RemoteTree tree = program_.Tree();
    std::vector<TreeItemView> items = tree.Items();
    ASSERT_EQ(items.size(), 6u);
    RECT a1{};
    ASSERT_TRUE(tree.LabelRect(items[1].item, &a1));
    DoubleClickAt({(a1.left + a1.right) / 2, (a1.top + a1.bottom) / 2});
    EXPECT_TRUE(WaitUntil([&] {
        return TextOf(linkBox) == L"http://" TAVELO_E2E_HOST "/新的 a1.mp4";
    })) << "the entry did not play the link set from outside";
}

}  // namespace
