// Drives Tavelo.exe from outside: the window a user sees, and a clean end.
#include <gtest/gtest.h>

#include "app_process.h"

namespace {

TEST(MainWindowE2E, BorderlessWindowAndCleanExit) {
    AppProcess app;
    ASSERT_TRUE(app.Start(TaveloExePath()));
    HWND main = app.WaitForWindow(L"Tavelo", 20000);
    ASSERT_NE(main, nullptr) << "no visible window captioned Tavelo";

    RECT r{};
    ASSERT_TRUE(GetWindowRect(main, &r));
    EXPECT_EQ(r.right - r.left, 1003);
    EXPECT_EQ(r.bottom - r.top, 591);
    LONG style = GetWindowLongW(main, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER), 0) << std::hex << style;

    // Closing MainWindow leaves ListWindow running; the end comes with the last.
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (HWND list = app.WaitForWindow(L"在线更新列表", 5000)) PostMessageW(list, WM_CLOSE, 0, 0);
    DWORD code = 12345;
    ASSERT_TRUE(app.WaitForExit(15000, &code));
    EXPECT_EQ(code, 0u);
}

}  // namespace
