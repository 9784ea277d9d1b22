// Every double-click and every press reaches its handler, with real input:
// a double-click on empty space of the tree plays the selected entry again,
// once; a press right after a click on a title still moves the windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_finder.h"
#include "grips.h"
#include "loopback_program_test.h"
#include "polling.h"
#include "user_input.h"

namespace {

const std::wstring kA1Link = L"http://" TAVELO_E2E_HOST "/media/影片 a1.mp4";

void ClearText(HWND box) {
    SendMessageTimeoutW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""), SMTO_ABORTIFHUNG, 5000,
                        nullptr);
}

using TreeDoubleClickTest = LoopbackProgramTest;

TEST_F(TreeDoubleClickTest, OnEmptySpaceItPlaysTheSelectedEntryAgainOnce) {
    StartProgram();
    RemoteTree tree = program_.Tree();
    HWND treeWindow = program_.ListControl(list_window::kTree);
    HWND linkBox = program_.MainControl(main_window::kLinkBox);
    ASSERT_TRUE(ControlFound(treeWindow, "the tree"));
    ASSERT_TRUE(ControlFound(linkBox, "the link box"));
    std::vector<TreeItemView> items;
    ASSERT_TRUE(WaitUntil([&] {
        items = tree.Items();
        return items.size() == 6;
    }));

    // One play, by the play button: how many page requests one play makes.
    ASSERT_TRUE(PutOnClipboard(L"magnet:?xt=urn:btih:x"));
    ClickAt(CentreOf(linkBox));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(linkBox) == L"magnet:?xt=urn:btih:x"; }));
    int before = PlayerPageRequests();
    ClickAt(CentreOf(program_.MainControl(main_window::kPlayButton)));
    ASSERT_TRUE(WaitUntil([&] { return PlayerPageRequests() > before; }));
    Sleep(500);
    const int perPlay = PlayerPageRequests() - before;

    RECT a1{};
    ASSERT_TRUE(tree.LabelRect(items[1].item, &a1));
    before = PlayerPageRequests();
    DoubleClickAt({(a1.left + a1.right) / 2, (a1.top + a1.bottom) / 2});
    ASSERT_TRUE(WaitUntil([&] { return TextOf(linkBox) == kA1Link; }));
    ASSERT_TRUE(WaitUntil([&] { return PlayerPageRequests() >= before + perPlay; }));
    Sleep(500);
    EXPECT_EQ(PlayerPageRequests() - before, perPlay) << "a double-click on the entry";

    // Below the last item: no item there, the selection stays on a1.
    const RECT treeRect = ScreenRectOf(treeWindow);
    const POINT empty{treeRect.left + 100, treeRect.bottom - 40};
    ClearText(linkBox);
    ASSERT_TRUE(WaitUntil([&] { return TextOf(linkBox).empty(); }));
    before = PlayerPageRequests();
    DoubleClickAt(empty);
    EXPECT_TRUE(WaitUntil([&] { return TextOf(linkBox) == kA1Link; }))
        << "a double-click on empty space did not play the selected entry";
    EXPECT_TRUE(WaitUntil([&] { return PlayerPageRequests() >= before + perPlay; }));
    Sleep(500);
    EXPECT_EQ(PlayerPageRequests() - before, perPlay) << "a double-click on empty space";
    EXPECT_EQ(tree.Selection(), items[1].item);
}

TEST_F(TreeDoubleClickTest, ADoubleClickOnACategoryOpensAndClosesItOnce) {
    StartProgram();
    RemoteTree tree = program_.Tree();
    std::vector<TreeItemView> items;
    ASSERT_TRUE(WaitUntil([&] {
        items = tree.Items();
        return items.size() == 6;
    }));
    ASSERT_FALSE(items[3].expanded);  // B
    RECT b{};
    ASSERT_TRUE(tree.LabelRect(items[3].item, &b));
    const POINT at{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    DoubleClickAt(at);
    EXPECT_TRUE(WaitUntil([&] { return tree.Items()[3].expanded; })) << "B did not open";
    Sleep(600);  // past the double-click time: the next pair is a new one
    DoubleClickAt(at);
    EXPECT_TRUE(WaitUntil([&] { return !tree.Items()[3].expanded; })) << "B did not close";
}

using QuickSecondPressTest = LoopbackProgramTestWith<Grip>;

TEST_P(QuickSecondPressTest, PressAndDragRightAfterAClickMovesBothWindows) {
    StartProgram();
    POINT grip{};
    ASSERT_TRUE(GripPoint(program_, GetParam(), &grip)) << "grip not found at its designed place";
    const RECT main0 = ScreenRectOf(program_.Main());
    constexpr int dx = -80, dy = 40;
    auto movedDocked = [&] {
        RECT m = ScreenRectOf(program_.Main());
        return m.left == main0.left + dx && m.top == main0.top + dy && program_.Docked();
    };
    // A click, then at once the press of the drag: the pair's second press
    // arrives as a double-click message.
    MoveMouseTo(grip);
    LeftDown();
    LeftUp();
    DragBy(grip, dx, dy, program_.Main(), movedDocked);
    EXPECT_TRUE(WaitUntil(movedDocked)) << "the windows did not follow the second press: main at "
                                        << ScreenRectOf(program_.Main()).left - main0.left << ","
                                        << ScreenRectOf(program_.Main()).top - main0.top
                                        << (program_.Docked() ? " docked" : " not docked");
}

INSTANTIATE_TEST_SUITE_P(Grips, QuickSecondPressTest, ::testing::ValuesIn(kAllGrips),
                         [](const auto& param) { return GripName(param.param); });

}  // namespace
