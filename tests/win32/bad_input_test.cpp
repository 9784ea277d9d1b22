// Bad input from the service and the clipboard: the program neither crashes
// nor hangs, and goes on.
#include <windows.h>

#include <random>

#include "program_fixture_win32.h"

using namespace forms;

namespace {

// The same seed gives the same bytes on every call, since the standard fixes the output of
// mt19937, so a test can rebuild what it served instead of keeping it.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

TEST_F(ProgramTest, BinaryCatalogueFilesBuildSomeTree) {
    StartService();
    server.Serve("/zaixian.txt", {200, RandomBytes(64 * 1024, 1)});
    server.Serve("/zaixian1.txt", {200, RandomBytes(64 * 1024, 2)});
    server.Serve("/liebiao.txt", {200, RandomBytes(64 * 1024, 3)});
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    EXPECT_TRUE(IsLoaded(ListWindow::Self));
    // The texts end at their first zero byte; what is left becomes items.
    const std::string entries = RandomBytes(64 * 1024, 2);
    EXPECT_EQ(GetText(ListWindow::编辑框2), entries.substr(0, entries.find('\0')));
    TreeSelect(ListWindow::树型框1, TreeCount(ListWindow::树型框1) - 1);
    PostMessageW(WindowHandle(ListWindow::树型框1), WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    PumpFor(50);
    EXPECT_TRUE(IsLoaded(MainWindow::Self));
}

TEST_F(ProgramTest, LargeCatalogueFilesAreTakenWhole) {
    StartService();
    // 200 categories of 100 entries, and a link file of about 50 MB.
    std::string categories, entries, links;
    for (int c = 0; c < 200; ++c) {
        categories += "分类" + std::to_string(c) + "\r\n";
        entries += "\r\n";
        for (int e = 0; e < 100; ++e) {
            std::string name = "影片" + std::to_string(c) + "-" + std::to_string(e);
            entries += name + "\r\n";
            links += name + "http://media/" + std::string(2500, 'x') + ".mp4[结束]\r\n";
        }
    }
    server.Serve("/zaixian.txt", {200, categories});
    server.Serve("/zaixian1.txt", {200, entries});
    server.Serve("/liebiao.txt", {200, links});
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    EXPECT_EQ(TreeCount(ListWindow::树型框1), 200 + 200 * 100);
    EXPECT_EQ(GetText(ListWindow::编辑框3).size(), links.size());
    TreeSelect(ListWindow::树型框1, TreeCount(ListWindow::树型框1) - 1);
    PostMessageW(WindowHandle(ListWindow::树型框1), WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    PumpFor(100);
    EXPECT_EQ(GetText(ListWindow::编辑框4), "http://media/" + std::string(2500, 'x') + ".mp4");
}

TEST_F(ProgramTest, AHugeVersionFileIsComparedLikeAnyOther) {
    StartService();
    server.Serve("/gx.txt", {200, "2.0" + std::string(1024 * 1024, ' ')});
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    EXPECT_TRUE(GetVisible(MainWindow::图片框3));
    EXPECT_EQ(GetText(MainWindow::编辑框4).size(), 3u + 1024 * 1024);
}

TEST_F(ProgramTest, ATenMegabyteClipboardIsPastedAndPlayed) {
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    std::wstring big(10 * 1024 * 1024, L'a');
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (big.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(block), big.c_str(), (big.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    ClickControl(WindowHandle(MainWindow::编辑框1));
    PumpFor(100);
    EXPECT_EQ(GetText(MainWindow::编辑框1).size(), big.size());
    ClickControl(WindowHandle(MainWindow::图形按钮1));
    PumpFor(200);
    Text address = GetText(MainWindow::编辑框2);
    EXPECT_EQ(address.size(), TestServiceAddress("/index1.php#!u=").size() + big.size());
    EXPECT_TRUE(IsLoaded(MainWindow::Self));
}

}  // namespace
