// The program's handlers on real windows, against a loopback service.
#include <windows.h>
#include <commctrl.h>
#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>

#include "catalogue/catalogue_search.h"
#include "player/browser_hooks_win32.h"
#include "program_fixture_win32.h"
#include "ui/encoding_win32.h"

using namespace forms;

namespace {

const std::string kHost = "http://127.0.0.1:18770";

TEST_F(ProgramTest, UpdatePromptFollowsTheServedVersion) {
    StartService();
    struct Case {
        CannedReply reply;
        bool prompt;
    } cases[] = {
        {{200, "2.0"}, true},
        {{200, "1.91"}, true},
        {{200, "1.9\r\n"}, true},
        {{200, "1.9"}, false},
        {{200, "1.10"}, false},
        {{200, "0.9"}, false},
        {{200, ""}, false},
        // An error page is no version text.
        {{404, "<html>404</html>", "text/html"}, false},
        {{502, "<html>bad gateway</html>", "text/html"}, false},
    };
    for (const Case& c : cases) {
        server.Serve("/gx.txt", c.reply);
        // A fresh start: the prompt shown by the case before is in the stored definition.
        ASSERT_TRUE(PrepareRuntime(ProgramHandlers()));
        ASSERT_TRUE(LoadWindow(WindowId::Main, false));
        EXPECT_EQ(GetVisible(MainWindow::图片框3), c.prompt)
            << c.reply.status << " " << c.reply.body;
        EXPECT_EQ(GetText(MainWindow::编辑框4), c.reply.status == 200 ? c.reply.body : "");
        CloseProgramWindows();
    }
}

TEST_F(ProgramTest, StartsWithoutAServiceAndWithoutAPrompt) {
    ASSERT_TRUE(LoadWindow(WindowId::Main, false));
    PumpFor(50);
    EXPECT_TRUE(IsWindowVisible(WindowHandle(MainWindow::Self)));
    EXPECT_TRUE(IsLoaded(WindowId::List));
    EXPECT_FALSE(GetVisible(MainWindow::图片框3));
    EXPECT_EQ(TreeCount(ListWindow::树型框1), 0);
    // Placed on the right of the screen, ListWindow docked against it.
    EXPECT_EQ(GetLeft(MainWindow::Self), GetSystemMetrics(SM_CXSCREEN) - 1003 - 20);
    EXPECT_EQ(GetLeft(ListWindow::Self), GetLeft(MainWindow::Self) - 232);
    EXPECT_EQ(GetTop(ListWindow::Self), GetTop(MainWindow::Self));
}

void PutOnClipboard(const wchar_t* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (text) {
        size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        memcpy(GlobalLock(block), text, bytes);
        GlobalUnlock(block);
        SetClipboardData(CF_UNICODETEXT, block);
    }
    CloseClipboard();
}

TEST_F(ProgramTest, PressInTheLinkBoxPastesTheClipboard) {
    ASSERT_TRUE(LoadWindow(WindowId::Main, false));
    HWND linkBox = WindowHandle(MainWindow::编辑框1);
    PutOnClipboard(L"magnet:?xt=urn:btih:\u4E2D\u6587");
    ClickControl(linkBox);
    PumpFor(50);
    EXPECT_EQ(GetText(MainWindow::编辑框1), "magnet:?xt=urn:btih:中文");
    // Every press replaces what was typed.
    SetText(MainWindow::编辑框1, "typed");
    ClickControl(linkBox);
    PumpFor(50);
    EXPECT_EQ(GetText(MainWindow::编辑框1), "magnet:?xt=urn:btih:中文");
    PutOnClipboard(nullptr);
    ClickControl(linkBox);
    PumpFor(50);
    EXPECT_EQ(GetText(MainWindow::编辑框1), "");
}

TEST_F(ProgramTest, PlayPutsTheEscapedLinkIntoThePlayerAddress) {
    StartService();
    server.Serve("/index1.php", {200, "<html><body>player</body></html>", "text/html"});
    ASSERT_TRUE(LoadWindow(WindowId::Main, false));
    struct Case {
        Text link, address;
    } cases[] = {
        {" ", kHost + "/index1.php#!u=%20"},
        {"中文", kHost + "/index1.php#!u=%D6%D0%CE%C4"},
        {"ed2k://|file|a.avi|", kHost + "/index1.php#!u=ed2k%3A%2F%2F%7Cfile%7Ca%2Eavi%7C"},
    };
    for (const Case& c : cases) {
        SetText(MainWindow::编辑框1, c.link);
        ClickControl(WindowHandle(MainWindow::图形按钮1));
        PumpFor(100);
        EXPECT_EQ(GetText(MainWindow::编辑框2), c.address);
        EXPECT_FALSE(GetVisible(MainWindow::图片框4));
    }
    // The browser was sent there: the page is requested, and the browser's
    // address keeps the fragment (Wine's browser writes %2E back as a dot).
    PumpFor(300);
    EXPECT_TRUE(server.SawRequestFor("/index1.php"));
    PropertyValue location = GetProperty(MainWindow::超文本浏览框1, prop::kBrowserAddress);
    EXPECT_EQ(std::get<Text>(location).rfind(kHost + "/index1.php#!u=ed2k%3A%2F%2F%7Cfile%7Ca", 0),
              0u)
        << std::get<Text>(location);
}

TEST_F(ProgramTest, AReleaseDeliveredBeforeItsPressStillClicks) {
    // A handler that pumps while the press activates the window can hand the
    // button the release first.
    ASSERT_TRUE(LoadWindow(WindowId::Main, false));
    HWND play = WindowHandle(MainWindow::图形按钮1);
    SetText(MainWindow::编辑框1, "x");
    PostMessageW(play, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    PostMessageW(play, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PumpFor(50);
    EXPECT_EQ(GetText(MainWindow::编辑框2), kHost + "/index1.php#!u=x");
    EXPECT_NE(GetCapture(), play);
}

bool g_noticeSeen = false, g_logoSeen = true;
void LookDuringTheNotice() {
    g_noticeSeen = GetVisible(MainWindow::图片框1);
    g_logoSeen = GetVisible(MainWindow::图片框4);
}

TEST_F(ProgramTest, EmptyLinkShowsTheNoticeThenTheLogo) {
    ASSERT_TRUE(LoadWindow(WindowId::Main, false));
    Text before = GetText(MainWindow::编辑框2);
    SetText(MainWindow::编辑框1, "");
    ClickControl(WindowHandle(MainWindow::图形按钮1));
    // Queued behind the click, so it runs nested inside the half-second wait.
    RunOnUiThread(LookDuringTheNotice);
    PumpFor(700);
    EXPECT_TRUE(g_noticeSeen);
    EXPECT_FALSE(g_logoSeen);
    EXPECT_FALSE(GetVisible(MainWindow::图片框1));
    EXPECT_TRUE(GetVisible(MainWindow::图片框4));
    EXPECT_EQ(GetText(MainWindow::编辑框2), before);
}

// The sinks connected to the browser's events: the program's own among them.
std::vector<IDispatch*> BrowserEventSinks(IWebBrowser2* browser) {
    std::vector<IDispatch*> sinks;
    IConnectionPointContainer* points = nullptr;
    IConnectionPoint* point = nullptr;
    IEnumConnections* connections = nullptr;
    if (browser &&
        SUCCEEDED(browser->QueryInterface(IID_IConnectionPointContainer,
                                          reinterpret_cast<void**>(&points))) &&
        SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)) &&
        SUCCEEDED(point->EnumConnections(&connections))) {
        CONNECTDATA c{};
        while (connections->Next(1, &c, nullptr) == S_OK) {
            IDispatch* sink = nullptr;
            if (SUCCEEDED(c.pUnk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink))))
                sinks.push_back(sink);
        }
    }
    if (connections) connections->Release();
    if (point) point->Release();
    if (points) points->Release();
    return sinks;
}

// Raises navigate-complete as the browser does, through its connected sinks.
void RaiseNavigateComplete(IWebBrowser2* browser) {
    for (IDispatch* sink : BrowserEventSinks(browser)) {
        VARIANT url;
        VariantInit(&url);
        url.vt = VT_BSTR;
        url.bstrVal = SysAllocString(L"http://127.0.0.1:18770/index1.php");
        VARIANT args[2];
        args[0].vt = VT_VARIANT | VT_BYREF;
        args[0].pvarVal = &url;
        args[1].vt = VT_DISPATCH;
        args[1].pdispVal = browser;
        DISPPARAMS params{args, nullptr, 2, 0};
        sink->Invoke(DISPID_NAVIGATECOMPLETE2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                     &params, nullptr, nullptr, nullptr);
        VariantClear(&url);
        sink->Release();
    }
}

std::vector<UINT> g_seen;
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) g_seen.push_back(msg);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void CountTree(HWND window, int* count) {
    ++*count;
    for (HWND c = FindWindowExW(window, nullptr, nullptr, nullptr); c;
         c = FindWindowExW(window, c, nullptr, nullptr))
        CountTree(c, count);
}

TEST_F(ProgramTest, NavigateCompleteHooksTheBrowserWindowsOnce) {
    ASSERT_TRUE(LoadWindow(WindowId::Main, false));
    HWND box = WindowHandle(MainWindow::超文本浏览框1);
    IWebBrowser2* browser = BrowserObject(MainWindow::超文本浏览框1);
    ASSERT_NE(browser, nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"RecordingChild";
    RegisterClassW(&wc);
    HWND page = CreateWindowExW(0, L"RecordingChild", L"", WS_CHILD, 0, 0, 10, 10, box, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_TRUE(subclassRegistry->empty());

    RaiseNavigateComplete(browser);
    int windows = 0;
    CountTree(box, &windows);
    EXPECT_EQ(static_cast<int>(subclassRegistry->size()), windows);
    EXPECT_GE(windows, 3);  // the box, the browser's own windows, our page
    for (const SubclassRecord& r : *subclassRegistry)
        EXPECT_EQ(GetWindowLongA(r.window, GWL_WNDPROC), reinterpret_cast<LONG>(BrowserChildProc));

    g_seen.clear();
    EXPECT_EQ(SendMessageW(page, WM_RBUTTONDOWN, MK_RBUTTON, 0), 0);
    EXPECT_EQ(SendMessageW(page, WM_RBUTTONUP, 0, 0), 0);
    SendMessageW(page, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageW(page, WM_MBUTTONDOWN, MK_MBUTTON, 0);
    SendMessageW(page, WM_RBUTTONDBLCLK, MK_RBUTTON, 0);
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDBLCLK}));

    // A second navigation hooks only the window that is new.
    HWND frame = CreateWindowExW(0, L"RecordingChild", L"", WS_CHILD, 0, 0, 10, 10, box, nullptr,
                                 wc.hInstance, nullptr);
    size_t before = subclassRegistry->size();
    RaiseNavigateComplete(browser);
    ASSERT_EQ(subclassRegistry->size(), before + 1);
    EXPECT_EQ(subclassRegistry->back().window, frame);
    for (size_t i = 0; i < subclassRegistry->size(); ++i)
        for (size_t j = i + 1; j < subclassRegistry->size(); ++j)
            EXPECT_NE((*subclassRegistry)[i].window, (*subclassRegistry)[j].window);
}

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
    ASSERT_TRUE(LoadWindow(WindowId::Main, false));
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
    ASSERT_TRUE(LoadWindow(WindowId::Main, false));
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
    ASSERT_TRUE(LoadWindow(WindowId::Main, false));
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
              kHost + "/index1.php#!u=0http%3A%2F%2Fmedia%2Ften%2Emp4");
    EXPECT_FALSE(GetVisible(MainWindow::图片框4));

    // The name is matched whatever the case of its letters.
    TreeSelect(tree, 4);
    DoubleClickSelected();
    EXPECT_EQ(GetText(ListWindow::编辑框4), " ed2k://|file|b.avi|");
}

TEST_F(ProgramTest, ClosedWindowsAreLeftOut) {
    StartService();
    ServeExampleCatalogue(server);
    ASSERT_TRUE(LoadWindow(WindowId::Main, false));
    // ListWindow closed: moving and activating MainWindow goes on without it.
    PostMessageW(WindowHandle(ListWindow::Self), WM_CLOSE, 0, 0);
    PumpFor(50);
    ASSERT_FALSE(IsLoaded(WindowId::List));
    SetLeft(MainWindow::Self, 100);
    SetActiveWindow(WindowHandle(MainWindow::Self));
    PumpFor(50);
    EXPECT_FALSE(IsLoaded(WindowId::List));
    EXPECT_EQ(GetLeft(MainWindow::Self), 100);

    // MainWindow closed: a choice in the list plays nothing and fails nothing.
    CloseProgramWindows();
    ASSERT_TRUE(LoadWindow(WindowId::Main, false));
    DestroyWindow(WindowHandle(MainWindow::Self));
    PumpFor(50);
    ASSERT_TRUE(IsLoaded(WindowId::List));
    TreeSelect(ListWindow::树型框1, 1);
    DoubleClickSelected();
    EXPECT_EQ(GetText(ListWindow::编辑框4), "0http://media/ten.mp4");
    SendMessageW(WindowHandle(ListWindow::透明标签1), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(IsLoaded(WindowId::List));
}

}  // namespace
