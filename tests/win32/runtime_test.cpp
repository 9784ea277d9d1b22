// The window runtime on real windows under Wine: start-up order, hidden
// stores, properties by number, modal loading, Esc and the end.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../support/log_capture.h"
#include "../support/message_box_answerer_win32.h"
#include "app/program_main.h"
#include "forms/forms.h"
#include "ui/runtime.h"
#include "ui/runtime_services_win32.h"

using namespace tavelo;
using namespace forms;

namespace {

// The browser box's start page goes to a port where nothing listens.
constexpr char kNoService[] = "127.0.0.1:9";

// The handlers below add a line here or keep what they saw in the variables that follow, and the
// tests load windows, pump the queue and compare. Loading MainWindow also loads ListWindow,
// through OnMainCreated, which several tests rely on. Handlers run inside LoadWindow as well as
// inside Pump, so the order of the lines shows the order of the runtime's events. Each test starts
// with an empty log and ends with its windows destroyed.
std::vector<std::string> g_log;
// These four start as the opposite of what the tests expect, so a handler that did not run cannot
// pass for one that saw the right state.
bool g_mainVisibleDuringCreate = true;
int g_leftSeenAfterCreate = 0;
bool g_mainEnabledInModal = true;
bool g_listEnabledInModal = false;

void Pump() {
    // Five rounds with pauses, about 50 ms in all, so that messages posted by a handler or
    // arriving a little later are dispatched too.
    for (int i = 0; i < 5; ++i) {
        PumpWaitingMessages();
        Sleep(10);
    }
}

void OnMainCreated(const EventArgs&) {
    g_log.emplace_back("MainWindow created");
    g_mainVisibleDuringCreate = IsWindowVisible(WindowHandle(MainWindow::Self)) != 0;
    LoadWindow(ListWindow::Self, false);
    SetLeft(MainWindow::Self, 77);
    g_leftSeenAfterCreate = GetLeft(MainWindow::Self);
}
void OnMainMoved(const EventArgs&) {
    g_log.emplace_back("MainWindow moved");
}
void OnMainActivated(const EventArgs&) {
    g_log.emplace_back("MainWindow activated");
}
void OnListCreated(const EventArgs&) {
    g_log.emplace_back("ListWindow created");
}

void CheckModalAndClose() {
    g_mainEnabledInModal = IsWindowEnabled(WindowHandle(MainWindow::Self)) != 0;
    g_listEnabledInModal = IsWindowEnabled(WindowHandle(ListWindow::Self)) != 0;
    CloseWindow(UpdateWindow::Self);
}
void OnUpdateCreated(const EventArgs&) {
    g_log.emplace_back("UpdateWindow created");
    RunOnUiThread(CheckModalAndClose);
}

HandlerTable RecordingHandlers() {
    HandlerTable t{};
    t[static_cast<size_t>(HandlerId::MainWindowCreated)] = OnMainCreated;
    t[static_cast<size_t>(HandlerId::MainWindowMoved)] = OnMainMoved;
    t[static_cast<size_t>(HandlerId::MainWindowActivated)] = OnMainActivated;
    t[static_cast<size_t>(HandlerId::ListWindowCreated)] = OnListCreated;
    t[static_cast<size_t>(HandlerId::UpdateWindowCreated)] = OnUpdateCreated;
    return t;
}

void CloseAll() {
    for (WindowRef id : {UpdateWindow::Self, ListWindow::Self, MainWindow::Self})
        if (HWND h = WindowHandle(ControlRef(id))) DestroyWindow(h);
    Pump();
}

class RuntimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_log.clear();
        ASSERT_TRUE(PrepareProgram(RecordingHandlers(), kNoService));
    }
    void TearDown() override { CloseAll(); }
};

// Windows and boxes belong to the user-interface thread: from another one a
// window is refused and a box still shows, and the log names both threads.
TEST_F(RuntimeTest, AWindowOrABoxFromAnotherThreadIsLogged) {
    LogCapture log("thread-check");
    ASSERT_TRUE(log.Ok());
    MessageBoxAnswerer user(IDOK);
    bool loaded = true;
    int answer = -1;
    DWORD other = 0;
    std::thread worker([&] {
        other = GetCurrentThreadId();
        loaded = LoadWindow(MainWindow::Self, false);
        answer = ShowMessageBox("另一个线程");
    });
    worker.join();
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(IsLoaded(MainWindow::Self));
    EXPECT_EQ(answer, box_answer::kOk);
    EXPECT_EQ(user.Texts().size(), 1u);
    const std::string threads = " on thread " + std::to_string(other) +
                                ", not on the user-interface thread " +
                                std::to_string(GetCurrentThreadId());
    std::vector<std::string> lines = log.LinesWith("thread: ");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("LoadWindow" + threads), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("ShowMessageBox" + threads), std::string::npos) << lines[1];

    // On the user-interface thread both go on without a word.
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    ShowMessageBox("本线程");
    EXPECT_EQ(user.Texts().size(), 2u);
    EXPECT_EQ(log.LinesWith("thread: ").size(), 2u);
}

TEST_F(RuntimeTest, StartUpOrderOfTheHandlers) {
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    Pump();
    EXPECT_FALSE(g_mainVisibleDuringCreate);
    EXPECT_EQ(g_leftSeenAfterCreate, 77);
    std::vector<std::string> expected = {"MainWindow created", "ListWindow created",
                                         "MainWindow moved", "MainWindow moved",
                                         "MainWindow activated"};
    ASSERT_GE(g_log.size(), expected.size());
    g_log.resize(expected.size());
    EXPECT_EQ(g_log, expected);
    EXPECT_TRUE(IsWindowVisible(WindowHandle(MainWindow::Self)));
    // ListWindow has no taskbar button: it is owned by the hidden window.
    EXPECT_EQ(GetWindow(WindowHandle(ListWindow::Self), GW_OWNER), HiddenWindow());
    EXPECT_EQ(GetWindow(WindowHandle(MainWindow::Self), GW_OWNER), nullptr);
}

TEST_F(RuntimeTest, HiddenStoresReadBackByteForByte) {
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    const Text cases[] = {
        "1.9\r\n",                       // line break in a single-line box
        "\x80\xFF\xA1 not GBK \xFE",     // bytes that are no GBK characters
        Text(100 * 1024, 'x') + "末尾",  // beyond the default limit
        "",
    };
    for (const Text& text : cases) {
        SetText(MainWindow::编辑框4, text);
        EXPECT_EQ(GetText(MainWindow::编辑框4), text);
        SetText(ListWindow::编辑框3, text);
        EXPECT_EQ(GetText(ListWindow::编辑框3), text);
    }
    // A text set from outside is read as the control holds it.
    SetWindowTextW(WindowHandle(MainWindow::编辑框4), L"\u4E2D");
    EXPECT_EQ(GetText(MainWindow::编辑框4), "中");
    // The stores lie outside the client area.
    RECT client, store;
    GetClientRect(WindowHandle(MainWindow::Self), &client);
    GetWindowRect(WindowHandle(MainWindow::编辑框2), &store);
    MapWindowPoints(nullptr, WindowHandle(MainWindow::Self), reinterpret_cast<POINT*>(&store), 2);
    EXPECT_GE(store.top, client.bottom);
}

TEST_F(RuntimeTest, PropertiesByNumberBeforeAndAfterLoading) {
    SetProperty(ListWindow::Self, prop::kWidth, 300);
    SetVisible(ListWindow::按钮1, false);
    SetText(ListWindow::编辑框5, "ignored while not loaded");
    EXPECT_EQ(GetIntProperty(ListWindow::Self, prop::kWidth), 300);
    EXPECT_EQ(GetText(ListWindow::编辑框5), "");
    ASSERT_TRUE(LoadWindow(ListWindow::Self, false));
    RECT rc;
    GetWindowRect(WindowHandle(ListWindow::Self), &rc);
    EXPECT_EQ(rc.right - rc.left, 300);
    EXPECT_FALSE(GetVisible(ListWindow::按钮1));
    EXPECT_EQ(GetText(ListWindow::编辑框5), "");
    EXPECT_EQ(GetText(ListWindow::按钮1), "刷新列表");
    EXPECT_EQ(TreeCount(ListWindow::树型框1), 1);
    EXPECT_EQ(TreeItemText(ListWindow::树型框1, 0), "电影");
    // Centred at display state 1.
    EXPECT_EQ(rc.left, (GetSystemMetrics(SM_CXSCREEN) - 300) / 2);

    DestroyWindow(WindowHandle(ListWindow::Self));
    Pump();
    EXPECT_FALSE(IsLoaded(ListWindow::Self));
    SetLeft(ListWindow::Self, 123);
    EXPECT_EQ(GetLeft(ListWindow::Self), 123);
    EXPECT_FALSE(IsLoaded(ListWindow::Self));
    EXPECT_EQ(WindowHandle(ListWindow::树型框1), nullptr);
    // Kind properties of a closed window are left out.
    SetAlwaysOnTop(ListWindow::Self, true);
    EXPECT_EQ(TreeSelection(ListWindow::树型框1), -1);
}

TEST_F(RuntimeTest, AWriteOfTheWrongTypeFailsAndIsLogged) {
    ASSERT_TRUE(LoadWindow(ListWindow::Self, false));
    LogCapture log("property");
    ASSERT_TRUE(log.Ok());
    struct Write {
        ControlRef ref;
        int number;
        PropertyValue value;
        bool taken;
    } writes[] = {
        {ListWindow::编辑框1, prop::kText, Text("电影"), true},
        {ListWindow::编辑框1, prop::kText, 5, false},
        {ListWindow::Self, prop::kLeft, Text("10"), false},
        {ListWindow::Self, prop::kCaption, 7, false},
        {ListWindow::树型框1, prop::kTreeSelection, Text("0"), false},
        {ListWindow::树型框1, 99, 0, false},
        {ListWindow::Self, prop::kTop, 20, true},
    };
    for (const Write& w : writes)
        EXPECT_EQ(SetProperty(w.ref, w.number, w.value), w.taken) << "property " << w.number;
    EXPECT_EQ(GetText(ListWindow::编辑框1), "电影");

    const auto lines = log.LinesWith("property: write left out");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("property 8 taking a number"), std::string::npos) << lines[0];
}

TEST_F(RuntimeTest, ModalLoadingDisablesOnlyUnownedWindows) {
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    ASSERT_TRUE(IsLoaded(ListWindow::Self));
    ASSERT_TRUE(LoadWindow(UpdateWindow::Self, true));  // returns after the close
    EXPECT_FALSE(g_mainEnabledInModal);
    EXPECT_TRUE(g_listEnabledInModal);
    EXPECT_FALSE(IsLoaded(UpdateWindow::Self));
    EXPECT_TRUE(IsWindowEnabled(WindowHandle(MainWindow::Self)));
}

TEST_F(RuntimeTest, EscClosesOnlyItsOwnWindow) {
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    HWND search = WindowHandle(ListWindow::编辑框5);
    PostMessageW(search, WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(IsLoaded(ListWindow::Self));
    EXPECT_TRUE(IsLoaded(MainWindow::Self));
    PostMessageW(WindowHandle(MainWindow::编辑框1), WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(IsLoaded(MainWindow::Self));
}

TEST_F(RuntimeTest, TreeOperationsByPreOrderIndex) {
    ASSERT_TRUE(LoadWindow(ListWindow::Self, false));
    const ControlRef tree = ListWindow::树型框1;
    TreeClear(tree);
    EXPECT_EQ(TreeAddItem(tree, 0, "x1"), 0);  // no item 0 yet: top level
    EXPECT_EQ(TreeAddTopLevel(tree, "A"), 1);
    EXPECT_EQ(TreeAddItem(tree, 1, "a1"), 2);
    // A child of the first item goes before A in pre-order.
    EXPECT_EQ(TreeAddItem(tree, 0, "x2"), 1);
    EXPECT_EQ(TreeItemText(tree, 2), "A");
    EXPECT_EQ(TreeItemText(tree, 3), "a1");
    EXPECT_EQ(TreeAddItem(tree, 99, "B"), 4);
    EXPECT_EQ(TreeSelection(tree), -1);
    TreeSelect(tree, 3);
    EXPECT_EQ(TreeSelection(tree), 3);
    EXPECT_EQ(TreeItemText(tree, 9), "");
}

}  // namespace
