// The browser box on the system's real browser object, in real windows.
#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <oleauto.h>
#include <oleidl.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_server_files.h"
#include "test_windows_win32.h"
#include "ui/browser/browser_host_win32.h"

using namespace tavelo;

namespace tavelo::test {
namespace {

constexpr DWORD kServerWaitMs = 10000;

std::wstring Widen(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

// A page name no earlier run has asked for, so the log shows this run's GET.
std::string FreshPageName(const char* stem) {
    return std::string(stem) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount()) + ".html";
}

bool ServerSawRequestLine(const std::string& requestLine) {
    return PumpUntil([&] { return ServerLog().find(requestLine + "\r\n") != std::string::npos; },
                     kServerWaitMs);
}

class BrowserHostTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(IsWindow(windows.Container()));
        ASSERT_EQ(host.Open(windows.Container()), S_OK);
    }

    // The page's address on the shared server; fails the test when it is down.
    std::string ServedAddress(const std::string& page) {
        const int port = ServerPort();
        EXPECT_NE(port, 0) << "the loopback test server is not running";
        EXPECT_TRUE(WriteServedPage(page, "<html><body>browser box</body></html>"));
        return "http://127.0.0.1:" + std::to_string(port) + "/normal/" + page;
    }

    TestWindows windows{640, 480};
    BrowserHost host;
};

TEST_F(BrowserHostTest, StartSetsModesThenRequestsThePageWithoutItsFragment) {
    const std::string page = FreshPageName("start");
    const std::string address = ServedAddress(page) + "#!u=magnet%3A%3Fxt%3D%B5%E7%D3%B0";

    BrowserStartSettings settings;
    settings.offline = false;
    settings.silent = true;
    settings.textSize = 2;
    settings.address = Widen(address);
    const HRESULT started = host.Start(settings);
    // The browser's own answer to the zoom step decides the result (under
    // Wine, without an HTML engine, it refuses every zoom).
    EXPECT_EQ(started, host.SetTextSize(settings.textSize));

    EXPECT_TRUE(ServerSawRequestLine("GET /normal/" + page + " HTTP/1.1"));
    EXPECT_EQ(ServerLog().find("#!u="), std::string::npos) << "the fragment went to the server";
    EXPECT_EQ(host.LocationUrl(), Widen(address));

    bool silent = false;
    bool offline = true;
    ASSERT_EQ(host.GetSilent(silent), S_OK);
    ASSERT_EQ(host.GetOffline(offline), S_OK);
    EXPECT_TRUE(silent);
    EXPECT_FALSE(offline);
}

TEST_F(BrowserHostTest, EachNavigationIsRequestedAndBecomesTheLocation) {
    const std::string first = FreshPageName("first");
    const std::string second = FreshPageName("second");
    for (const std::string& page : {first, second}) {
        const std::string address = ServedAddress(page) + "#!u=%20";
        EXPECT_EQ(host.Navigate(Widen(address)), S_OK);
        host.Refresh();  // what it returns is the browser's own affair
        EXPECT_TRUE(ServerSawRequestLine("GET /normal/" + page + " HTTP/1.1")) << page;
        EXPECT_TRUE(PumpUntil([&] { return host.LocationUrl() == Widen(address); }, 2000)) << page;
    }
}

TEST_F(BrowserHostTest, ModesReadBackAsSet) {
    struct Modes {
        bool silent;
        bool offline;
    };
    for (const Modes modes :
         {Modes{true, false}, Modes{false, true}, Modes{true, true}, Modes{false, false}}) {
        ASSERT_EQ(host.SetSilent(modes.silent), S_OK);
        ASSERT_EQ(host.SetOffline(modes.offline), S_OK);
        bool silent = !modes.silent;
        bool offline = !modes.offline;
        ASSERT_EQ(host.GetSilent(silent), S_OK);
        ASSERT_EQ(host.GetOffline(offline), S_OK);
        EXPECT_EQ(silent, modes.silent);
        EXPECT_EQ(offline, modes.offline);
    }
}

TEST_F(BrowserHostTest, TextSizeIsTheZoomCommandForZeroToFourOnly) {
    for (int size = BrowserHost::kSmallestTextSize; size <= BrowserHost::kLargestTextSize; ++size) {
        VARIANT zoom;
        VariantInit(&zoom);
        zoom.vt = VT_I4;
        zoom.lVal = size;
        const HRESULT direct =
            host.WebBrowser()->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &zoom, nullptr);
        EXPECT_EQ(host.SetTextSize(size), direct) << size;
    }
    EXPECT_EQ(host.SetTextSize(-1), E_INVALIDARG);
    EXPECT_EQ(host.SetTextSize(5), E_INVALIDARG);
}

HWND ChildOfClass(HWND parent, const wchar_t* className) {
    return FindWindowExW(parent, nullptr, className, nullptr);
}

TEST_F(BrowserHostTest, BrowserWindowsLieBelowTheContainerAndFollowItsSize) {
    const HWND embedding = ChildOfClass(windows.Container(), L"Shell Embedding");
    ASSERT_NE(embedding, nullptr);
    // The document view comes with the first navigation.
    ASSERT_EQ(host.Navigate(L"about:blank"), S_OK);
    EXPECT_TRUE(PumpUntil(
        [&] { return ChildOfClass(embedding, L"Shell DocObject View") != nullptr; }, 2000));

    SetWindowPos(windows.Container(), nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOMOVE);
    ASSERT_EQ(host.Resize(), S_OK);
    PumpFor(50);
    RECT area{};
    GetWindowRect(embedding, &area);
    EXPECT_EQ(area.right - area.left, 300);
    EXPECT_EQ(area.bottom - area.top, 200);
}

// The connections of the browser's DWebBrowserEvents2 point.
std::vector<ComPtr<IDispatch>> EventConnections(IWebBrowser2* browser) {
    std::vector<ComPtr<IDispatch>> sinks;
    ComPtr<IConnectionPointContainer> points;
    ComPtr<IConnectionPoint> point;
    ComPtr<IEnumConnections> connections;
    if (!browser ||
        FAILED(browser->QueryInterface(IID_IConnectionPointContainer, points.PutVoid())) ||
        FAILED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Put())) ||
        FAILED(point->EnumConnections(connections.Put()))) {
        return sinks;
    }
    CONNECTDATA connection{};
    while (connections->Next(1, &connection, nullptr) == S_OK) {
        // Wine's enumerator hands the sink out without adding a reference
        // (measured: the count is unchanged by Next). Taking one of our own
        // leaks one at worst where the enumerator does add it.
        const auto unknown = ComPtr<IUnknown>::Share(connection.pUnk);
        ComPtr<IDispatch> sink;
        if (SUCCEEDED(unknown.QueryTo(IID_IDispatch, sink))) sinks.push_back(sink);
    }
    return sinks;
}

// Raises an event the way the browser does: (pDisp, URL) for navigate-complete.
HRESULT RaiseEvent(IDispatch* sink, DISPID id, IWebBrowser2* browser, const wchar_t* url) {
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocString(url);
    VARIANT arguments[2];
    VariantInit(&arguments[0]);
    VariantInit(&arguments[1]);
    arguments[0].vt = VT_VARIANT | VT_BYREF;  // arguments go last to first
    arguments[0].pvarVal = &address;
    arguments[1].vt = VT_DISPATCH;
    arguments[1].pdispVal = browser;
    DISPPARAMS params{arguments, nullptr, 2, 0};
    const HRESULT hr = sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                    nullptr, nullptr, nullptr);
    VariantClear(&address);
    return hr;
}

TEST_F(BrowserHostTest, OnlyNavigateCompleteReachesTheHandler) {
    int calls = 0;
    host.SetNavigateComplete([&calls] { ++calls; });
    const auto sinks = EventConnections(host.WebBrowser());
    ASSERT_FALSE(sinks.empty());

    struct Case {
        DISPID id;
        int callsAfter;
    };
    for (const Case c : {Case{DISPID_NAVIGATEERROR, 0}, Case{DISPID_DOCUMENTCOMPLETE, 0},
                         Case{DISPID_BEFORENAVIGATE2, 0}, Case{DISPID_NAVIGATECOMPLETE2, 1},
                         Case{DISPID_NAVIGATECOMPLETE2, 2}}) {
        for (const auto& sink : sinks) {
            EXPECT_EQ(RaiseEvent(sink.Get(), c.id, host.WebBrowser(), L"http://127.0.0.1/"), S_OK);
        }
        EXPECT_EQ(calls, c.callsAfter) << "event " << c.id;
    }
}

TEST_F(BrowserHostTest, HandlerMayCloseTheHost) {
    host.SetNavigateComplete([this] { host.Close(); });
    const auto browser = ComPtr<IWebBrowser2>::Share(host.WebBrowser());
    const auto sinks = EventConnections(browser.Get());
    ASSERT_FALSE(sinks.empty());
    EXPECT_EQ(RaiseEvent(sinks.front().Get(), DISPID_NAVIGATECOMPLETE2, browser.Get(), L"x"), S_OK);
    EXPECT_FALSE(host.IsOpen());
    // The sink stays valid for the browser but reaches nobody now.
    EXPECT_EQ(RaiseEvent(sinks.front().Get(), DISPID_NAVIGATECOMPLETE2, browser.Get(), L"x"), S_OK);
}

TEST_F(BrowserHostTest, CloseDisconnectsTheEvents) {
    const auto browser = ComPtr<IWebBrowser2>::Share(host.WebBrowser());
    ASSERT_FALSE(EventConnections(browser.Get()).empty());
    host.Close();
    EXPECT_TRUE(EventConnections(browser.Get()).empty());
    EXPECT_EQ(host.LocationUrl(), L"");
    EXPECT_EQ(host.Navigate(L"http://127.0.0.1/"), E_UNEXPECTED);
}

TEST_F(BrowserHostTest, KeysAreOfferedOnlyWhileOpen) {
    // While open, a key's answer is the browser's own: the same as the
    // browser's in-place object gives when asked directly. (Wine's browser,
    // without an HTML engine, declines every key.)
    ComPtr<IOleInPlaceActiveObject> object;
    ASSERT_EQ(host.WebBrowser()->QueryInterface(IID_IOleInPlaceActiveObject, object.PutVoid()),
              S_OK);
    const DWORD now = GetTickCount();
    MSG keys[] = {{windows.Container(), WM_KEYDOWN, VK_ESCAPE, 0x00010001, now, {}},
                  {windows.Container(), WM_KEYDOWN, VK_TAB, 0x000F0001, now, {}},
                  {windows.Container(), WM_CHAR, 'a', 0x001E0001, now, {}}};
    for (MSG& key : keys) {
        const bool browserTakes = object->TranslateAccelerator(&key) == S_OK;
        EXPECT_EQ(host.TranslateAccelerator(&key), browserTakes) << "message " << key.message;
        if (key.wParam == VK_ESCAPE)
            RecordProperty("EscTakenByBrowser", browserTakes ? "yes" : "no");
    }
    // Only key messages are offered, and nothing without a message.
    MSG click{windows.Container(), WM_LBUTTONDOWN, MK_LBUTTON, 0, now, {}};
    EXPECT_FALSE(host.TranslateAccelerator(&click));
    EXPECT_FALSE(host.TranslateAccelerator(nullptr));

    host.Close();
    for (MSG& key : keys) EXPECT_FALSE(host.TranslateAccelerator(&key)) << key.message;
}

// Both orders of the end: the host first, or the windows first (a parent
// destroyed before its controls' objects are released).
TEST(BrowserHostEnd, ClosesCleanlyInEitherOrder) {
    for (const bool windowsFirst : {false, true, false, true}) {
        TestWindows windows(320, 240);
        BrowserHost host;
        ASSERT_EQ(host.Open(windows.Container()), S_OK);
        host.Navigate(L"about:blank");
        PumpFor(100);
        if (windowsFirst) {
            windows.Destroy();
            EXPECT_EQ(host.Resize(), E_UNEXPECTED);
        }
        host.Close();
        host.Close();
        EXPECT_FALSE(host.IsOpen());
    }
}

TEST(BrowserHostOpen, RefusesAMissingContainer) {
    BrowserHost host;
    EXPECT_EQ(host.Open(nullptr), E_INVALIDARG);
    EXPECT_FALSE(host.IsOpen());
}

}  // namespace
}  // namespace tavelo::test
