// ListWindow's handlers on real windows, against a loopback service: the
// catalogue tree, the search, the choice of an entry and the docking.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "../support/message_box_answerer_win32.h"
#include "catalogue/catalogue_search.h"
#include "program_fixture_win32.h"

using namespace tavelo;
using namespace forms;

namespace {

void ServeExampleCatalogue(LoopbackServer& server) {
    server.Serve("/zaixian.txt", {200, "A\r\nB\r\nC\r\n"});
    server.Serve("/zaixian1.txt", {200, "\r\na1\r\na2\r\n\r\nb1\r\n"});
    server.Serve("/liebiao.txt",
                 {200,
                  "a10http://media/ten.mp4[结束]\r\na1magnet:?xt=urn:btih:1[结束]\r\n"
                  "B1 ed2k://|file|b.avi|[结束]\r\n"});
}

bool IsExpanded(int index) {
    HWND tree = WindowHandle(ListWindow::树型框1);
    // Walk the pre-order to the item's handle.
    HTREEITEM item = TreeView_GetRoot(tree);
    for (int i = 0; i < index && item; ++i) {
        HTREEITEM next = TreeView_GetChild(tree, item);
        while (!next && item) {
            next = TreeView_GetNextSibling(tree, item);
            if (!next) item = TreeView_GetParent(tree, item);
            if (!next && !item) break;
        }
        item = next;
    }
    return item && (TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(ProgramTest, CatalogueBuildsTheExampleTree) {
    StartService();
    ServeExampleCatalogue(server);
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    const ControlRef tree = ListWindow::树型框1;
    const char* expected[] = {"A", "a1", "a2", "B", "b1", "C"};
    ASSERT_EQ(TreeCount(tree), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(TreeItemText(tree, i), expected[i]);
    EXPECT_EQ(TreeView_GetCount(WindowHandle(tree)), 6u);
    EXPECT_TRUE(IsExpanded(0));
    EXPECT_FALSE(IsExpanded(3));
    EXPECT_EQ(GetText(ListWindow::编辑框1), "A\r\nB\r\nC\r\n");
}

TEST_F(ProgramTest, SearchSelectsTheFirstMatchAndOpensItsCategory) {
    StartService();
    ServeExampleCatalogue(server);
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    SetText(ListWindow::编辑框5, "b1");
    PostMessageW(WindowHandle(ListWindow::编辑框5), WM_KEYDOWN, VK_RETURN, 0);
    PumpFor(50);
    EXPECT_EQ(TreeSelection(ListWindow::树型框1), 4);
    EXPECT_TRUE(IsExpanded(3));
    // Case-sensitive: "A1" is no item's text.
    SetText(ListWindow::编辑框5, "A1");
    SearchCatalogue();
    EXPECT_EQ(TreeSelection(ListWindow::树型框1), 4);
}

// Pumps until the user has answered `count` message boxes, or about 5 s.
void PumpUntilAnswered(const MessageBoxAnswerer& user, size_t count) {
    for (int i = 0; i < 200 && user.Texts().size() < count; ++i) PumpFor(25);
}

int g_treeCountDuringNotice = -1;
void LookDuringTheRefreshNotice() {
    g_treeCountDuringNotice = TreeCount(ListWindow::树型框1);
}

TEST_F(ProgramTest, RefreshRebuildsTheTreeFromTheServiceThenSaysSo) {
    StartService();
    ServeExampleCatalogue(server);
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    const ControlRef tree = ListWindow::树型框1;
    ASSERT_EQ(TreeCount(tree), 6);
    // The service has changed since the start: B holds one more entry.
    server.Serve("/zaixian1.txt", {200, "\r\na1\r\na2\r\n\r\nb1\r\nb2\r\n"});
    MessageBoxAnswerer user(IDOK);
    g_treeCountDuringNotice = -1;
    PostMessageW(WindowHandle(ListWindow::按钮1), BM_CLICK, 0, 0);
    // Queued behind the click: it runs inside the notice's own message loop.
    RunOnUiThread(LookDuringTheRefreshNotice);
    PumpUntilAnswered(user, 1);
    PumpFor(50);
    ASSERT_EQ(user.Texts(), std::vector<std::wstring>{GbkToWide("刷新完成")});
    EXPECT_EQ(g_treeCountDuringNotice, 7);
    // Rebuilt, not appended to: the old items are gone.
    const char* expected[] = {"A", "a1", "a2", "B", "b1", "b2", "C"};
    ASSERT_EQ(TreeCount(tree), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(TreeItemText(tree, i), expected[i]);
    EXPECT_EQ(TreeView_GetCount(WindowHandle(tree)), 7u);
    EXPECT_TRUE(IsExpanded(0));
    EXPECT_FALSE(IsExpanded(3));
    EXPECT_EQ(TreeSelection(tree), -1);
}

TEST_F(ProgramTest, SearchButtonAsksForATextWhenTheBoxIsEmpty) {
    StartService();
    ServeExampleCatalogue(server);
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    const ControlRef tree = ListWindow::树型框1;
    HWND button = WindowHandle(ListWindow::图形按钮1);
    TreeSelect(tree, 2);
    MessageBoxAnswerer user(IDOK);
    SetText(ListWindow::编辑框5, "");
    ClickControl(button);
    PumpUntilAnswered(user, 1);
    PumpFor(50);
    ASSERT_EQ(user.Texts(), std::vector<std::wstring>{GbkToWide("请输入内容")});
    EXPECT_EQ(TreeSelection(tree), 2);  // no search took place

    // With a text the button searches, and says nothing.
    SetText(ListWindow::编辑框5, "b1");
    ClickControl(button);
    PumpFor(100);
    EXPECT_EQ(TreeSelection(tree), 4);
    // Enter in the empty box searches all the same: every item's text
    // contains the empty text, so the first item is chosen.
    SetText(ListWindow::编辑框5, "");
    PostMessageW(WindowHandle(ListWindow::编辑框5), WM_KEYDOWN, VK_RETURN, 0);
    PumpFor(100);
    EXPECT_EQ(TreeSelection(tree), 0);
    EXPECT_EQ(user.Texts().size(), 1u);
}

void DoubleClickSelected() {
    HWND tree = WindowHandle(ListWindow::树型框1);
    HTREEITEM item = TreeView_GetSelection(tree);
    RECT rc{};
    if (item) TreeView_GetItemRect(tree, item, &rc, TRUE);
    LPARAM at = MAKELPARAM(rc.left + 2, (rc.top + rc.bottom) / 2);
    PostMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(tree, WM_LBUTTONUP, 0, at);
    PostMessageW(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(tree, WM_LBUTTONUP, 0, at);
    PumpFor(100);
}

TEST_F(ProgramTest, DoubleClickPlaysTheChosenEntry) {
    StartService();
    ServeExampleCatalogue(server);
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    const ControlRef tree = ListWindow::树型框1;
    Text before = GetText(MainWindow::编辑框2);
    TreeSelect(tree, 0);  // the first item never plays
    DoubleClickSelected();
    EXPECT_EQ(GetText(MainWindow::编辑框2), before);

    // a1 finds "a10…" first: the first occurrence of the name wins.
    TreeSelect(tree, 1);
    DoubleClickSelected();
    EXPECT_EQ(GetText(ListWindow::编辑框4), "0http://media/ten.mp4");
    EXPECT_EQ(GetText(MainWindow::编辑框1), "0http://media/ten.mp4");
    EXPECT_EQ(GetText(MainWindow::编辑框2),
              TestServiceAddress("/index1.php#!u=0http%3A%2F%2Fmedia%2Ften%2Emp4"));
    EXPECT_FALSE(GetVisible(MainWindow::图片框4));

    // The name is matched whatever the case of its letters.
    TreeSelect(tree, 4);
    DoubleClickSelected();
    EXPECT_EQ(GetText(ListWindow::编辑框4), " ed2k://|file|b.avi|");
}

TEST_F(ProgramTest, ClosedWindowsAreLeftOut) {
    StartService();
    ServeExampleCatalogue(server);
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    // ListWindow closed: moving and activating MainWindow goes on without it.
    PostMessageW(WindowHandle(ListWindow::Self), WM_CLOSE, 0, 0);
    PumpFor(50);
    ASSERT_FALSE(IsLoaded(ListWindow::Self));
    SetLeft(MainWindow::Self, 100);
    SetActiveWindow(WindowHandle(MainWindow::Self));
    PumpFor(50);
    EXPECT_FALSE(IsLoaded(ListWindow::Self));
    EXPECT_EQ(GetLeft(MainWindow::Self), 100);

    // MainWindow closed: a choice in the list plays nothing and fails nothing.
    CloseProgramWindows();
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    DestroyWindow(WindowHandle(MainWindow::Self));
    PumpFor(50);
    ASSERT_TRUE(IsLoaded(ListWindow::Self));
    TreeSelect(ListWindow::树型框1, 1);
    DoubleClickSelected();
    EXPECT_EQ(GetText(ListWindow::编辑框4), "0http://media/ten.mp4");
    SendMessageW(WindowHandle(ListWindow::透明标签1), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(IsLoaded(ListWindow::Self));
}

}  // namespace
