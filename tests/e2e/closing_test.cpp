// Ending the program as a user does: Esc in each window, in either order, and
// the close button with its question.
#include <gtest/gtest.h>

#include "control_finder.h"
#include "loopback_program_test.h"
#include "polling.h"
#include "user_input.h"

namespace {

enum class First { ListWindow, MainWindow };

// Runs the test once for each order of closing, since either window may be the one left over.
class EscClosingTest : public LoopbackProgramTest, public ::testing::WithParamInterface<First> {
  protected:
    // Clicks into the window's box and presses Esc; true when just that window went.
    void EscIn(HWND window, HWND box, HWND other) {
        // The click puts the keyboard focus in this window, so the key press reaches it and not
        // the other.
        ClickAt(CentreOf(box));
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(WaitUntil([window] { return !IsWindow(window); })) << "window still open";
        // Null stands for the last window's turn, when no other is left to look at.
        if (other) {
            EXPECT_TRUE(IsWindowVisible(other)) << "the other window went too";
        }
    }
};

TEST_P(EscClosingTest, EscClosesOnlyItsWindowAndTheLastEndsTheProgram) {
    StartProgram();
    HWND main = program_.Main(), list = program_.List();
    HWND linkBox = program_.MainControl(main_window::kLinkBox);
    HWND searchBox = program_.ListControl(list_window::kSearchBox);
    ASSERT_TRUE(ControlFound(linkBox, "MainWindow's link box"));
    ASSERT_TRUE(ControlFound(searchBox, "ListWindow's search box"));

    // The second Esc passes nullptr: nothing should stay visible after it, and the end of the
    // process is checked below instead.
    if (GetParam() == First::ListWindow) {
        EscIn(list, searchBox, main);
        EscIn(main, linkBox, nullptr);
    } else {
        EscIn(main, linkBox, list);
        EscIn(list, searchBox, nullptr);
    }
    // Starts at a value other than 0, so a code that was never stored cannot pass for a clean
    // exit.
    DWORD code = 12345;
    ASSERT_TRUE(program_.WaitForExitCode(&code));
    EXPECT_EQ(code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Order, EscClosingTest,
                         ::testing::Values(First::ListWindow, First::MainWindow),
                         [](const auto& param) {
                             return param.param == First::ListWindow ? "ListFirst" : "MainFirst";
                         });

// Callback for EnumChildWindows: param points to the caller's bool, and the FALSE returned after a
// match stops the walk there.
BOOL CALLBACK FindMessageText(HWND child, LPARAM param) {
    auto* found = reinterpret_cast<bool*>(param);
    if (TextOf(child) == L"是否确定关闭？") *found = true;
    return !*found;
}

using CloseQuestionTest = LoopbackProgramTest;

TEST_F(CloseQuestionTest, NoKeepsBothWindowsYesEndsWithExitCodeZero) {
    StartProgram();
    HWND close = program_.MainControl(main_window::kCloseButton);
    ASSERT_TRUE(ControlFound(close, "the close button"));

    // No has to come first: Yes ends the program, and the close button's handle serves both rounds
    // only because No keeps MainWindow.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
        ClickAt(CentreOf(close));
        HWND box = program_.WaitForTopLevel(L"提示");
        ASSERT_NE(box, nullptr) << "no question titled 提示";
        bool textShown = false;
        EnumChildWindows(box, FindMessageText, reinterpret_cast<LPARAM>(&textShown));
        EXPECT_TRUE(textShown) << "the question does not read 是否确定关闭？";
        HWND button = GetDlgItem(box, answer);
        ASSERT_NE(button, nullptr);
        // The opposite answer must be offered too: in the No round this looks up IDYES, which
        // rules out a box with a single button.
        EXPECT_NE(GetDlgItem(box, answer == IDNO ? IDYES : IDNO), nullptr) << "not a Yes/No box";
        ClickAt(CentreOf(button));
        // Only after No are there windows left to look at; after Yes the exit code below is the
        // check.
        if (answer == IDNO) {
            EXPECT_TRUE(WaitUntil([box] { return !IsWindow(box); }));
            EXPECT_TRUE(IsWindowVisible(program_.Main()));
            EXPECT_TRUE(IsWindowVisible(program_.List()));
            EXPECT_TRUE(program_.Docked());
        }
    }
    DWORD code = 12345;
    ASSERT_TRUE(program_.WaitForExitCode(&code));
    EXPECT_EQ(code, 0u);
}

}  // namespace
