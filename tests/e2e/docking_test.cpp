// ListWindow as MainWindow's side panel: where the pair starts on the screen,
// dragging either title, and minimising and restoring together.
#include <gtest/gtest.h>

#include "control_finder.h"
#include "grips.h"
#include "loopback_program_test.h"
#include "polling.h"
#include "user_input.h"

namespace {

// Expected left edges on one screen. MainWindow is 1003 wide and ends 20 short of the right edge:
// 897 + 1003 = 1900 of 1920. ListWindow, 232 wide, ends where MainWindow begins: 897 - 232 = 665.
// On the 1024 screen the same sums give 1 and -231, so ListWindow starts almost wholly off the
// screen.
struct ScreenCase {
    const char* name;  // the screen the Wine environment gives, WIDTHxHEIGHT
    int screenWidth;
    int mainLeft;
    int listLeft;
};

class PlacementTest : public LoopbackProgramTest,
                      public ::testing::WithParamInterface<ScreenCase> {};

// Each case runs on its own screen: CTest starts the 1024-wide one in a
// second Wine environment; elsewhere it does not apply.
TEST_P(PlacementTest, MainWindowRightAndListWindowDockedAtTheSameTop) {
    const ScreenCase& c = GetParam();
    if (GetSystemMetrics(SM_CXSCREEN) != c.screenWidth)
        GTEST_SKIP() << "needs a screen " << c.screenWidth << " wide";
    StartProgram();
    RECT m = ScreenRectOf(program_.Main()), l = ScreenRectOf(program_.List());
    EXPECT_EQ(m.left, c.mainLeft);
    EXPECT_EQ(l.left, c.listLeft);
    EXPECT_EQ(l.top, m.top);
    EXPECT_EQ(m.right - m.left, main_window::kWidth);
    EXPECT_EQ(l.bottom - l.top, list_window::kHeight);
}

INSTANTIATE_TEST_SUITE_P(Screen, PlacementTest,
                         ::testing::Values(ScreenCase{"1920x1080", 1920, 897, 665},
                                           ScreenCase{"1024x768", 1024, 1, -231}),
                         [](const auto& param) { return std::string(param.param.name); });

using DragTest = LoopbackProgramTestWith<Grip>;

TEST_P(DragTest, PressAndDragMovesBothWindowsDocked) {
    StartProgram();
    POINT grip{};
    ASSERT_TRUE(GripPoint(program_, GetParam(), &grip)) << "grip not found at its designed place";
    // Read before the drag, because both windows' offsets are measured from these places.
    const RECT main0 = ScreenRectOf(program_.Main()), list0 = ScreenRectOf(program_.List());
    constexpr int dx = -100, dy = 50;

    // Reads the windows afresh on each call, so it can be polled; MainWindow arriving while
    // ListWindow still lags behind does not count yet.
    auto movedDocked = [&] {
        RECT m = ScreenRectOf(program_.Main());
        return m.left == main0.left + dx && m.top == main0.top + dy && program_.Docked();
    };
    DragBy(grip, dx, dy, program_.Main(), movedDocked);

    // Lets the pair settle first; if this times out, the separate checks below show which
    // coordinate is off.
    EXPECT_TRUE(WaitUntil(movedDocked));
    RECT m = ScreenRectOf(program_.Main()), l = ScreenRectOf(program_.List());
    EXPECT_EQ(m.left - main0.left, dx);
    EXPECT_EQ(m.top - main0.top, dy);
    EXPECT_EQ(l.left - list0.left, dx);
    EXPECT_EQ(l.top - list0.top, dy);
    // Docked means that ListWindow's right edge touches MainWindow's left edge.
    EXPECT_EQ(l.right, m.left);
    EXPECT_EQ(l.top, m.top);
}

INSTANTIATE_TEST_SUITE_P(Grips, DragTest, ::testing::ValuesIn(kAllGrips),
                         [](const auto& param) { return GripName(param.param); });

using MinimiseTest = LoopbackProgramTest;

TEST_F(MinimiseTest, MinimiseButtonMinimisesBothAndRestoringMainBringsListBackDocked) {
    StartProgram();
    HWND main = program_.Main(), list = program_.List();
    // Taken before minimising, because an iconic window does not report its normal rectangle.
    const RECT main0 = ScreenRectOf(main);
    HWND minimise = program_.MainControl(main_window::kMinimiseButton);
    ASSERT_TRUE(ControlFound(minimise, "the minimise button"));

    ClickAt(CentreOf(minimise));
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(main) && IsIconic(list); }))
        << "main iconic " << IsIconic(main) << ", list iconic " << IsIconic(list);

    // Only MainWindow is restored from here; ListWindow has to follow through the program itself.
    ShowWindow(main, SW_RESTORE);
    EXPECT_TRUE(WaitUntil([&] {
        return !IsIconic(main) && !IsIconic(list) && IsWindowVisible(list) && program_.Docked();
    }));
    RECT m = ScreenRectOf(main);
    EXPECT_EQ(m.left, main0.left);
    EXPECT_EQ(m.top, main0.top);
    // ListWindow must come back at its normal size, not maximised.
    EXPECT_FALSE(IsZoomed(list));
}

}  // namespace
