// The two roads to playback, driven with real input: a link pasted into the
// link box and played with the play button, and a catalogue entry chosen by
// a double-click in the tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_finder.h"
#include "loopback_program_test.h"
#include "player/url_escape.h"
#include "polling.h"
#include "user_input.h"

using namespace tavelo;

namespace {

// The same link twice: as the user's clipboard holds it (UTF-16) and as the
// program's GBK bytes (narrow literals are compiled to GBK).
struct Link {
    const wchar_t* wide;
    // These bytes go to UrlEscape, while the wide form is compared with what the windows show.
    const char* gbk;
};

// Widens each char on its own, so it holds for ASCII only: the GBK byte 0xB5, negative as a signed
// char, would become 0xFFB5.
std::wstring AsciiWide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

// The link stands behind the #, in the fragment, which a browser does not send to the server.
// Tests therefore check the link in the hidden address box, and the server can only show that
// /index1.php was requested.
std::wstring PlayerAddress(const char* gbkLink) {
    return AsciiWide(std::string("http://") + kLoopbackHost +
                     "/index1.php#!u=" + UrlEscape(gbkLink));
}

using TypedLinkTest = LoopbackProgramTest;

TEST_F(TypedLinkTest, PastedLinkIsPlayedThroughThePlayerPage) {
    StartProgram();
    HWND linkBox = program_.MainControl(main_window::kLinkBox);
    HWND play = program_.MainControl(main_window::kPlayButton);
    HWND address = program_.MainControl(main_window::kAddressStore);
    HWND logo = program_.MainControl(main_window::kLogo);
    ASSERT_TRUE(ControlFound(linkBox, "the link box"));
    ASSERT_TRUE(ControlFound(play, "the play button"));
    ASSERT_TRUE(ControlFound(address, "the hidden address box"));
    ASSERT_TRUE(ControlFound(logo, "the logo"));

    // Between them the links hold spaces, Chinese characters and a lone space, which must reach
    // the player untrimmed.
    const Link links[] = {
        {L"magnet:?xt=urn:btih:0123456789ABCDEF0123456789ABCDEF01234567&dn=x y",
         "magnet:?xt=urn:btih:0123456789ABCDEF0123456789ABCDEF01234567&dn=x y"},
        {L"http://127.0.0.1/电影 第1集.mp4", "http://127.0.0.1/电影 第1集.mp4"},
        {L" ", " "},
    };
    for (const Link& link : links) {
        SCOPED_TRACE(link.gbk);
        // Has to precede the click: no key is pressed afterwards, the click on the link box alone
        // brings the clipboard text in.
        ASSERT_TRUE(PutOnClipboard(link.wide));
        ClickAt(CentreOf(linkBox));
        EXPECT_TRUE(WaitUntil([&] { return TextOf(linkBox) == link.wide; }))
            << "the link box did not take the clipboard";
        // The server's count runs on through all the links, so it is taken anew before each press
        // of play. In the second round it is already at least 1 if the first worked, and a test
        // for "more than 0" would pass without a new request.
        const int pageRequests = PlayerPageRequests();
        ClickAt(CentreOf(play));
        const std::wstring expected = PlayerAddress(link.gbk);
        EXPECT_TRUE(WaitUntil([&] { return TextOf(address) == expected; }))
            << "address box holds: " << std::string(TextOf(address).begin(), TextOf(address).end());
        EXPECT_TRUE(WaitUntil([&] { return PlayerPageRequests() > pageRequests; }))
            << "the browser did not ask for /index1.php";
        EXPECT_FALSE(IsWindowVisible(logo));
    }
}

using CatalogueRoadTest = LoopbackProgramTest;

TEST_F(CatalogueRoadTest, TreeShowsTheCatalogueAndADoubleClickPlaysTheEntry) {
    StartProgram();
    // The tree control is looked up here but checked only below, before the first read through it.
    RemoteTree tree = program_.Tree();
    HWND linkBox = program_.MainControl(main_window::kLinkBox);
    HWND address = program_.MainControl(main_window::kAddressStore);
    ASSERT_TRUE(ControlFound(program_.ListControl(list_window::kTree), "the tree"));
    ASSERT_TRUE(ControlFound(linkBox, "the link box"));
    ASSERT_TRUE(ControlFound(address, "the hidden address box"));

    struct Expected {
        const wchar_t* text;
        int depth;
        bool expanded;
    };
    // Pre-order, with the children of collapsed items included: b1 is listed although B is closed.
    // Only A is open at the start.
    const Expected shape[] = {{L"A", 0, true},  {L"a1", 1, false}, {L"a2", 1, false},
                              {L"B", 0, false}, {L"b1", 1, false}, {L"C", 0, false}};
    std::vector<TreeItemView> items;
    // The count must match before going on, since the loops below index shape and items by
    // position.
    ASSERT_TRUE(WaitUntil([&] {
        items = tree.Items();
        return items.size() == std::size(shape);
    })) << "tree has "
        << items.size() << " items";
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].text, shape[i].text);
        EXPECT_EQ(items[i].depth, shape[i].depth);
        EXPECT_EQ(items[i].expanded, shape[i].expanded);
    }

    struct Entry {
        size_t index;
        Link link;
    };
    // Both entries lie under the open A, so their labels are on screen; b1 has no label to click
    // while B is closed. The two links differ, so the second round cannot be satisfied by texts
    // left from the first. They are the lines of kLinkFile without the leading entry name and the
    // closing [结束].
    const Entry entries[] = {
        {2,
         {L"magnet:?xt=urn:btih:0123456789ABCDEF0123456789ABCDEF01234567&dn=a2",
          "magnet:?xt=urn:btih:0123456789ABCDEF0123456789ABCDEF01234567&dn=a2"}},
        {1,
         {L"http://" TAVELO_E2E_HOST "/media/影片 a1.mp4",
          "http://" TAVELO_E2E_HOST "/media/影片 a1.mp4"}},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.link.gbk);
        RECT label{};
        ASSERT_TRUE(tree.LabelRect(items[entry.index].item, &label));
        // The middle of the label, in screen coordinates: edges 40 and 60 give 50.
        DoubleClickAt({(label.left + label.right) / 2, (label.top + label.bottom) / 2});
        EXPECT_TRUE(WaitUntil([&] { return TextOf(linkBox) == entry.link.wide; }))
            << "the link box does not show the entry's link";
        // The same address as for a typed link: both roads must end at the same player page.
        const std::wstring expected = PlayerAddress(entry.link.gbk);
        EXPECT_TRUE(WaitUntil([&] { return TextOf(address) == expected; }));
    }
}

}  // namespace
