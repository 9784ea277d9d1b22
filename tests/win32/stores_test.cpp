// The hidden stores: edit boxes outside their window's client area that keep
// their text themselves while nobody can see them. Every store rule holds, in
// the program and through the messages any process sends.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "program_fixture_win32.h"
#include "app/program_main.h"
#include "forms/forms.h"
#include "ui/runtime.h"
#include "ui/store_mirror.h"

using namespace forms;
using namespace tavelo;

namespace {

// Writes texts into the stores by SetText or by WM_SETTEXT and reads them back in three ways:
// GetText gives the program's bytes, MessageText what another process would read, and
// ControlOwnLength what the edit control itself holds. While a store is out of sight the last is
// 0. Coming into view, or a message that needs the control's own text, moves the text into the
// control. Wide and Gbk convert between the two forms to build the expected values.
std::wstring Wide(const Text& gbk) {
    if (gbk.empty()) return {};
    int n = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), n);
    return wide;
}

Text Gbk(const std::wstring& wide) {
    // The conversion fails for a length of 0, so an empty text is answered here. Otherwise the
    // first call gives the size and the second fills the string.
    if (wide.empty()) return {};
    int n = WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, nullptr);
    Text gbk(n, '\0');
    WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), gbk.data(), n, nullptr,
                        nullptr);
    return gbk;
}

// What any process reads with WM_GETTEXTLENGTH and WM_GETTEXT.
std::wstring MessageText(HWND box) {
    LRESULT n = SendMessageW(box, WM_GETTEXTLENGTH, 0, 0);
    // One more for the terminating zero. WM_GETTEXT returns the count without it, and the resize
    // below cuts the string to that.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    LRESULT got = SendMessageW(box, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(got));
    return text;
}

// The length of the text that the system edit control itself holds, asked of
// the control's own procedure past the store's subclass.
LRESULT ControlOwnLength(HWND box) {
    // The class keeps the edit control's original procedure even when a single window has been
    // subclassed, so this call goes round the store's own handling.
    auto own = reinterpret_cast<WNDPROC>(GetClassLongPtrW(box, GCLP_WNDPROC));
    return CallWindowProcW(own, box, WM_GETTEXTLENGTH, 0, 0);
}

struct StoreCase {
    const char* name;
    Text text;
};

// Every store gets these in this order, so the empty text comes last and must also clear away what
// was there before.
const StoreCase kTexts[] = {
    {"gbk_lines", "电影\r\n动漫\r\n"},
    {"not_gbk", "\x80\xFF\xA1 not GBK \xFE\x81"},
    {"long_line", Text(100 * 1024, 'x') + "末尾"},
    {"crlf_and_bare_breaks", "\r\na\rb\nc\r\n\r\n"},
    {"empty", ""},
};

const ControlRef kStores[] = {ListWindow::编辑框1, ListWindow::编辑框2, ListWindow::编辑框3,
                              ListWindow::编辑框4, MainWindow::编辑框2, MainWindow::编辑框3,
                              MainWindow::编辑框4};

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(PrepareProgram(HandlerTable{}, "127.0.0.1:9"));
        ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
        ASSERT_TRUE(LoadWindow(ListWindow::Self, false));
        PumpFor(50);
    }
    void TearDown() override { CloseProgramWindows(); }
};

TEST_F(StoreTest, StoresStayEditBoxesOutsideTheClientArea) {
    for (ControlRef store : kStores) {
        HWND box = WindowHandle(store);
        ASSERT_NE(box, nullptr);
        wchar_t name[16] = {};
        GetClassNameW(box, name, 16);
        EXPECT_EQ(_wcsicmp(name, L"Edit"), 0) << name;
        RECT client, mine, overlap;
        GetClientRect(GetParent(box), &client);
        GetWindowRect(box, &mine);
        // Two points make the rectangle: it goes from screen coordinates to those of the parent's
        // client area. IntersectRect then returns false when the two share no area.
        MapWindowPoints(nullptr, GetParent(box), reinterpret_cast<POINT*>(&mine), 2);
        EXPECT_FALSE(IntersectRect(&overlap, &client, &mine));
    }
    // The designed text of the own version store.
    EXPECT_EQ(GetText(MainWindow::编辑框3), "1.9");
    EXPECT_EQ(MessageText(WindowHandle(MainWindow::编辑框3)), L"1.9");
}

TEST_F(StoreTest, ReadBackByteForByteAndThroughTheMessages) {
    for (ControlRef store : kStores) {
        HWND box = WindowHandle(store);
        for (const StoreCase& c : kTexts) {
            SCOPED_TRACE(c.name);
            SetText(store, c.text);
            EXPECT_TRUE(GetText(store) == c.text);
            EXPECT_TRUE(MessageText(box) == Wide(c.text));
            // The control was not given the text: nobody can see it.
            EXPECT_EQ(ControlOwnLength(box), 0);
        }
    }
    // A text ends at its first zero byte.
    SetText(ListWindow::编辑框3, std::string("ab\0cd", 5));
    EXPECT_EQ(GetText(ListWindow::编辑框3), "ab");
}

TEST_F(StoreTest, AShortBufferGetsTheStartOfTheText) {
    HWND box = WindowHandle(ListWindow::编辑框3);
    SetText(ListWindow::编辑框3, "电影abc");
    wchar_t buffer[4] = {L'?', L'?', L'?', L'?'};
    // The size 4 includes the terminating zero, so three characters fit: 电, 影 and a. The size 0
    // below leaves no room even for the zero, and nothing is copied.
    EXPECT_EQ(SendMessageW(box, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(std::wstring(buffer), L"电影a");
    EXPECT_EQ(SendMessageW(box, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
}

TEST_F(StoreTest, ATextSetByMessageIsReadAsSet) {
    for (ControlRef store : kStores) {
        HWND box = WindowHandle(store);
        // A text with bytes that are no GBK characters comes first, so that kept bytes left over
        // from it would show in the reads below.
        SetText(store, "\x80\xFF old");
        const std::wstring set = L"电影 第2集\r\nmagnet:?xt=1";
        EXPECT_TRUE(SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(set.c_str())));
        EXPECT_EQ(GetText(store), Gbk(set));
        EXPECT_EQ(MessageText(box), set);
        // And what the program writes after it wins again.
        SetText(store, "\x81\x20");
        EXPECT_EQ(GetText(store), "\x81\x20");
    }
}

TEST_F(StoreTest, AStoreThatCanBeSeenHandsItsTextToTheControl) {
    const ControlRef store = ListWindow::编辑框3;
    HWND box = WindowHandle(store);
    const Text text = "a1http://x[结束]\r\nb1\x80\xFF[结束]\r\n末尾";
    SetText(store, text);
    ASSERT_EQ(ControlOwnLength(box), 0);
    // The two moves bring the box into the client area, where it can be seen once the messages are
    // pumped.
    SetLeft(store, 10);
    SetTop(store, 60);
    PumpFor(50);
    // The control counts UTF-16 units, not bytes, so the length is compared with that of the wide
    // text.
    EXPECT_EQ(ControlOwnLength(box), static_cast<LRESULT>(Wide(text).size()));
    EXPECT_EQ(SendMessageW(box, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_TRUE(GetText(store) == text);
    // From here on the control keeps it: what the user types is read back.
    const LRESULT end = SendMessageW(box, WM_GETTEXTLENGTH, 0, 0);
    // Puts the caret at the end, so the typed character is appended.
    SendMessageW(box, EM_SETSEL, end, end);
    SendMessageW(box, WM_CHAR, L'z', 0);
    // After typing, the text comes from the control, so bytes that are no GBK characters are
    // expected as the conversion to wide text and back leaves them.
    EXPECT_EQ(GetText(store), Gbk(Wide(text)) + "z");
    // The program's own writes are still read back byte for byte, even though the control now
    // holds the text as well.
    SetText(store, "\x80\xFF\r\nx");
    EXPECT_EQ(GetText(store), "\x80\xFF\r\nx");
    EXPECT_EQ(MessageText(box), Wide("\x80\xFF\r\nx"));
}

// A value kept by its subsystem and mirrored into a store: read back as
// kept (bytes that are no GBK stay), and what is written into the store from
// elsewhere, by message or by the user, is taken until the next write.
TEST_F(StoreTest, AMirroredValueTakesWhatTheStoreGetsFromElsewhere) {
    const ControlRef store = ListWindow::编辑框3;
    HWND box = WindowHandle(store);
    StoreMirror links(store);
    const Text notGbk = "a1\x80\xFF[结束]";
    links.Set(notGbk);
    EXPECT_TRUE(GetText(store) == notGbk);
    EXPECT_TRUE(links.Get() == notGbk);

    const std::wstring set = L"a1http://新的[结束]";
    ASSERT_TRUE(SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(set.c_str())));
    EXPECT_EQ(links.Get(), Gbk(set));
    links.Set(notGbk);
    EXPECT_TRUE(links.Get() == notGbk) << "the program's write wins again";

    // A store that can be seen takes what the user types.
    SetLeft(store, 10);
    SetTop(store, 60);
    PumpFor(50);
    EXPECT_TRUE(links.Get() == notGbk) << "shown, not changed";
    const LRESULT end = SendMessageW(box, WM_GETTEXTLENGTH, 0, 0);
    SendMessageW(box, EM_SETSEL, end, end);
    SendMessageW(box, WM_CHAR, L'z', 0);
    EXPECT_EQ(links.Get(), Gbk(Wide(notGbk)) + "z");

    // With its window closed the value stays, and takes the next write.
    CloseProgramWindows();
    EXPECT_EQ(links.Get(), Gbk(Wide(notGbk)) + "z");
    links.Set("kept");
    EXPECT_EQ(links.Get(), "kept");
}

TEST_F(StoreTest, AWiderWindowShowsAStoreWithItsText) {
    const ControlRef store = ListWindow::编辑框1;
    HWND box = WindowHandle(store);
    SetText(store, "分类A\r\n分类B\r\n");
    ShowWindow(WindowHandle(ListWindow::Self), SW_SHOWNA);
    SetProperty(ListWindow::Self, 2, 600);  // the width reaches the store at 288
    PumpFor(100);
    ::UpdateWindow(WindowHandle(ListWindow::Self));
    PumpFor(50);
    EXPECT_EQ(ControlOwnLength(box), static_cast<LRESULT>(Wide("分类A\r\n分类B\r\n").size()));
    EXPECT_EQ(GetText(store), "分类A\r\n分类B\r\n");
}

TEST_F(StoreTest, OtherMessagesFindTheTextInTheControl) {
    const ControlRef store = ListWindow::编辑框2;
    HWND box = WindowHandle(store);
    SetText(store, "\r\na1\r\na2");
    // Two line breaks make three lines; an empty control would answer 1. The message therefore
    // shows that the text was handed over before it was answered.
    EXPECT_EQ(SendMessageW(box, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(GetText(store), "\r\na1\r\na2");
    // An empty selection at the start makes the replacement an insertion before the first line
    // break.
    SendMessageW(box, EM_SETSEL, 0, 0);
    SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"电"));
    EXPECT_EQ(GetText(store), "电\r\na1\r\na2");
}

// The catalogue handler writes the three stores; they hold what it wrote.
TEST_F(ProgramTest, TheCatalogueStoresHoldWhatTheLoadWrote) {
    StartService();
    const Text categories = "分类\x80\x20\r\n\r\nB\r\n";
    const Text entries = "\r\n" + Text(100 * 1024, 'e') + "\r\n\xFE\xFF\r\n";
    const Text links =
        "\xFE\xFF"
        "http://x/\x81\x40[结束]\r\n" +
        Text(100 * 1024, 'e') + "1[结束]";
    server.Serve("/zaixian.txt", {200, categories});
    server.Serve("/zaixian1.txt", {200, entries});
    server.Serve("/liebiao.txt", {200, links});
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    EXPECT_TRUE(GetText(ListWindow::编辑框1) == categories);
    EXPECT_TRUE(GetText(ListWindow::编辑框2) == entries);
    EXPECT_TRUE(GetText(ListWindow::编辑框3) == links);
    EXPECT_TRUE(MessageText(WindowHandle(ListWindow::编辑框3)) == Wide(links));
    EXPECT_EQ(TreeCount(ListWindow::树型框1), 3 + 2);
    TreeSelect(ListWindow::树型框1, 2);
    PostMessageW(WindowHandle(ListWindow::树型框1), WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    PumpFor(50);
    EXPECT_EQ(GetText(ListWindow::编辑框4), "http://x/\x81\x40");
}

}  // namespace
