// No exception crosses a window procedure: a handler that throws ends there,
// and the program goes on; later events still reach their handlers.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "../support/log_capture.h"
#include "program_fixture_win32.h"
#include "app/program_main.h"
#include "forms/forms.h"
#include "ui/runtime.h"

using namespace tavelo;
using namespace forms;

namespace {

// Counters raised by the two throwing handlers. They are globals because the handlers get nothing
// but the event's arguments, so this is how a test can tell a handler that ran and threw from one
// that was not reached. SetUp puts both back to 0.
int g_doubleClicks = 0;
int g_created = 0;

void ThrowOnCreated(const EventArgs&) {
    // Counted before the throw, since nothing after it would run.
    ++g_created;
    throw std::runtime_error("created");
}

void ThrowOnDoubleClick(const EventArgs&) {
    ++g_doubleClicks;
    throw std::logic_error("double-click");
}

HandlerTable ThrowingHandlers() {
    // The braces leave every other entry of the table empty, so just these two events reach a
    // handler.
    HandlerTable t{};
    t[static_cast<size_t>(HandlerId::ListWindowCreated)] = ThrowOnCreated;
    t[static_cast<size_t>(HandlerId::EntryDoubleClicked)] = ThrowOnDoubleClick;
    return t;
}

class ThrowingHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_doubleClicks = 0;
        g_created = 0;
        ASSERT_TRUE(PrepareProgram(ThrowingHandlers(), "127.0.0.1:9"));
    }
    void TearDown() override { CloseProgramWindows(); }
};

TEST_F(ThrowingHandlerTest, AThrowingCreatedHandlerStillLeavesTheWindowLoaded) {
    ASSERT_TRUE(LoadWindow(ListWindow::Self, false));
    EXPECT_EQ(g_created, 1);
    EXPECT_TRUE(IsLoaded(ListWindow::Self));
    EXPECT_TRUE(IsWindowVisible(WindowHandle(ListWindow::Self)));
}

TEST_F(ThrowingHandlerTest, AHandlerThrowingInsideTheMessageLoopEndsThere) {
    ASSERT_TRUE(LoadWindow(ListWindow::Self, false));
    HWND tree = WindowHandle(ListWindow::树型框1);
    TreeAddTopLevel(ListWindow::树型框1, "A");
    // Through DispatchMessage, twice: the first throw did not end anything.
    for (int i = 0; i < 2; ++i) {
        PostMessageW(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 300));
        PumpFor(30);
    }
    EXPECT_EQ(g_doubleClicks, 2);
    EXPECT_TRUE(IsWindow(tree));
}

TEST_F(ThrowingHandlerTest, TheExceptionThatEndedAHandlerIsLogged) {
    LogCapture log("guard");
    ASSERT_TRUE(log.Ok());
    ASSERT_TRUE(LoadWindow(ListWindow::Self, false));
    EXPECT_EQ(log.LinesWith("guard: exception ended the work: created").size(), 1u);
}

}  // namespace
