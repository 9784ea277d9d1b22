// Tab and Shift+Tab on real windows: each window's round of tab-stop
// controls, the stores passed over and never focused, and an edit box reached
// by Tab with its text selected.
#include <windows.h>

#include <string>
#include <vector>

#include "program_fixture_win32.h"

using namespace forms;

namespace {

// A Tab key-down for the control with the focus, with Shift held or not, as
// the message loop gets it.
void PressTab(bool shift) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    PumpFor(20);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

// The focus is on the control or inside it (the browser's own window).
bool HasFocus(ControlRef control) {
    const HWND focus = GetFocus();
    const HWND hwnd = WindowHandle(control);
    return focus && hwnd && (focus == hwnd || IsChild(hwnd, focus));
}

struct TabCase {
    const char* name;
    bool promptShown;
    ControlRef start;
    bool shift;
    std::vector<ControlRef> round;  // where each Tab takes the focus
};

class TabOrderTest : public ProgramTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabOrderTest, TheFocusGoesRoundInCreationOrder) {
    const TabCase& c = GetParam();
    StartService();
    server.Serve("/gx.txt", {200, c.promptShown ? "2.0" : "1.9"});
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    PumpFor(50);
    ASSERT_EQ(GetVisible(MainWindow::图片框3), c.promptShown);
    SetFocus(WindowHandle(c.start));
    ASSERT_TRUE(HasFocus(c.start));
    for (size_t i = 0; i < c.round.size(); ++i) {
        PressTab(c.shift);
        EXPECT_TRUE(HasFocus(c.round[i])) << "Tab " << i + 1;
    }
}

const TabCase kCases[] = {
    {"MainForward",
     false,
     MainWindow::编辑框1,
     false,
     {MainWindow::超文本浏览框1, MainWindow::编辑框1, MainWindow::超文本浏览框1}},
    {"MainBack",
     false,
     MainWindow::编辑框1,
     true,
     {MainWindow::超文本浏览框1, MainWindow::编辑框1}},
    {"MainWithPromptForward",
     true,
     MainWindow::编辑框1,
     false,
     {MainWindow::超文本浏览框1, MainWindow::按钮2, MainWindow::按钮1, MainWindow::编辑框1}},
    {"MainWithPromptBack",
     true,
     MainWindow::编辑框1,
     true,
     {MainWindow::按钮1, MainWindow::按钮2, MainWindow::超文本浏览框1, MainWindow::编辑框1}},
    {"ListForward",
     false,
     ListWindow::编辑框5,
     false,
     {ListWindow::按钮1, ListWindow::树型框1, ListWindow::编辑框5}},
    {"ListBack",
     false,
     ListWindow::编辑框5,
     true,
     {ListWindow::树型框1, ListWindow::按钮1, ListWindow::编辑框5}},
    // From a control outside the round (the window itself): the first, or the last.
    {"ListFromTheWindowForward", false, ListWindow::Self, false, {ListWindow::编辑框5}},
    {"ListFromTheWindowBack", false, ListWindow::Self, true, {ListWindow::树型框1}},
};

INSTANTIATE_TEST_SUITE_P(Windows, TabOrderTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ProgramTest, StoresTakeNoFocusAndKeepTheirTexts) {
    StartService();
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    PumpFor(50);
    const ControlRef stores[] = {MainWindow::编辑框2, MainWindow::编辑框3, MainWindow::编辑框4,
                                 ListWindow::编辑框1, ListWindow::编辑框2, ListWindow::编辑框3,
                                 ListWindow::编辑框4};
    for (const ControlRef& store : stores) {
        const Text before = GetText(store);
        const HWND hwnd = WindowHandle(store);
        SetFocus(hwnd);
        EXPECT_NE(GetFocus(), hwnd);
        EXPECT_EQ(GetFocus(), GetAncestor(hwnd, GA_ROOT)) << "the window keeps the focus";
        PostMessageW(GetFocus(), WM_CHAR, 'x', 0);
        PumpFor(10);
        EXPECT_EQ(GetText(store), before);
    }
}

TEST_F(ProgramTest, AnEditBoxReachedByTabHasItsTextSelected) {
    StartService();
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    PumpFor(50);
    SetText(ListWindow::编辑框5, "abc");
    SetFocus(WindowHandle(ListWindow::树型框1));
    PressTab(false);
    ASSERT_TRUE(HasFocus(ListWindow::编辑框5));
    DWORD from = 0, to = 0;
    SendMessageW(WindowHandle(ListWindow::编辑框5), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                 reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 3u);
}

}  // namespace
