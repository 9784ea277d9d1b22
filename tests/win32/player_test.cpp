// MainWindow's handlers on real windows, against a loopback service: the
// paste into the link box, the play action and the browser hooks.
#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>

#include "player/browser_navigated.h"
#include "ui/browser/browser_hooks_win32.h"
#include "program_fixture_win32.h"
#include "base/encoding_win32.h"

using namespace tavelo;
using namespace forms;

namespace {

// Drives MainWindow with posted mouse messages and raised browser events, then reads the outcome
// from its edit boxes, its pictures and the subclass registry. Posted input does nothing until
// messages are dispatched, so a click is followed by PumpFor before a result is read. The link
// travels from the clipboard into 编辑框1 and, on play, in escaped form into 编辑框2. Browser events are
// raised straight at the connected sinks, so the hook test waits for no page. A null text here
// just leaves the clipboard empty.
void PutOnClipboard(const wchar_t* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (text) {
        // The count includes the terminating zero, which CF_UNICODETEXT needs to mark the end of
        // the text.
        size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
        // The clipboard takes movable memory, so the block is a handle that must be locked to get
        // a pointer and unlocked before it is handed over.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        memcpy(GlobalLock(block), text, bytes);
        GlobalUnlock(block);
        // After this succeeds the block belongs to the system, so it is not freed here.
        SetClipboardData(CF_UNICODETEXT, block);
    }
    CloseClipboard();
}

TEST_F(ProgramTest, PressInTheLinkBoxPastesTheClipboard) {
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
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
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    struct Case {
        Text link, address;
    } cases[] = {
        {" ", TestServiceAddress("/index1.php#!u=%20")},
        {"中文", TestServiceAddress("/index1.php#!u=%D6%D0%CE%C4")},
        {"ed2k://|file|a.avi|",
         TestServiceAddress("/index1.php#!u=ed2k%3A%2F%2F%7Cfile%7Ca%2Eavi%7C")},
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
    EXPECT_EQ(std::get<Text>(location).rfind(
                  TestServiceAddress("/index1.php#!u=ed2k%3A%2F%2F%7Cfile%7Ca"), 0),
              0u)
        << std::get<Text>(location);
}

TEST_F(ProgramTest, AReleaseDeliveredBeforeItsPressStillClicks) {
    // A handler that pumps while the press activates the window can hand the
    // button the release first.
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    HWND play = WindowHandle(MainWindow::图形按钮1);
    SetText(MainWindow::编辑框1, "x");
    PostMessageW(play, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    PostMessageW(play, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PumpFor(50);
    EXPECT_EQ(GetText(MainWindow::编辑框2), TestServiceAddress("/index1.php#!u=x"));
    EXPECT_NE(GetCapture(), play);
}

// Both start as the opposite of what the test expects, so the test also fails when
// LookDuringTheNotice has not run.
bool g_noticeSeen = false, g_logoSeen = true;
void LookDuringTheNotice() {
    g_noticeSeen = GetVisible(MainWindow::图片框1);
    g_logoSeen = GetVisible(MainWindow::图片框4);
}

TEST_F(ProgramTest, EmptyLinkShowsTheNoticeThenTheLogo) {
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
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
    // Each pointer returned carries its own reference from QueryInterface, which the caller has to
    // release. A null browser, or a step that fails, gives an empty list, and the interfaces
    // obtained up to then are still released.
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
        url.bstrVal = SysAllocString(GbkToWide(TestServiceAddress("/index1.php")).c_str());
        // Automation passes arguments in reverse: args[1] is the event's first parameter, the
        // browser object, and args[0] is the second, the address, handed over by reference.
        VARIANT args[2];
        args[0].vt = VT_VARIANT | VT_BYREF;
        args[0].pvarVal = &url;
        args[1].vt = VT_DISPATCH;
        // No reference is added for the browser, and args is not cleared afterwards, so its count
        // stays balanced.
        args[1].pdispVal = browser;
        DISPPARAMS params{args, nullptr, 2, 0};
        sink->Invoke(DISPID_NAVIGATECOMPLETE2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                     &params, nullptr, nullptr, nullptr);
        // Frees the address string, which must live until Invoke has returned.
        VariantClear(&url);
        sink->Release();
    }
}

// The mouse messages that got through to RecordingProc. It is the window's original procedure, so
// a message swallowed by the hook placed before it does not show up here.
std::vector<UINT> g_seen;
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) g_seen.push_back(msg);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void CountTree(HWND window, int* count) {
    // Counts the window itself, then all its descendants; the caller starts the count at 0.
    // Passing the last child found to FindWindowExW moves on to the next sibling, and null ends
    // the row.
    ++*count;
    for (HWND c = FindWindowExW(window, nullptr, nullptr, nullptr); c;
         c = FindWindowExW(window, c, nullptr, nullptr))
        CountTree(c, count);
}

TEST_F(ProgramTest, NavigateCompleteHooksTheBrowserWindowsOnce) {
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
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
    // Hooked windows of earlier tests are gone with their windows.
    ASSERT_TRUE(SubclassRecords().empty());

    RaiseNavigateComplete(browser);
    int windows = 0;
    CountTree(box, &windows);
    std::vector<SubclassRecord> records = SubclassRecords();
    EXPECT_EQ(static_cast<int>(records.size()), windows);
    EXPECT_GE(windows, 3);  // the box, the browser's own windows, our page
    for (const SubclassRecord& r : records)
        EXPECT_EQ(GetWindowLongPtrW(r.window, GWLP_WNDPROC),
                  reinterpret_cast<LONG_PTR>(BrowserChildProc));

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
    const size_t before = records.size();
    RaiseNavigateComplete(browser);
    records = SubclassRecords();
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(records.back().window, frame);
    for (size_t i = 0; i < records.size(); ++i)
        for (size_t j = i + 1; j < records.size(); ++j)
            EXPECT_NE(records[i].window, records[j].window);

    // Hooked windows stay Unicode windows, and a destroyed one leaves the
    // registry: a later window with the same handle is hooked anew.
    EXPECT_TRUE(IsWindowUnicode(page));
    DestroyWindow(frame);
    EXPECT_EQ(SubclassRecords().size(), before);
    EXPECT_FALSE(FindSubclassRecord(frame));
}

}  // namespace
