// Tab and Shift+Tab with the real keyboard: the focus goes round the tab-stop
// controls of the active window in their creation order, never into a store;
// keys typed after a Tab reach the control that has the focus, and Enter and
// Esc keep their meaning there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_finder.h"
#include "loopback_program_test.h"
#include "polling.h"
#include "user_input.h"

namespace {

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// The focus is on the control or in a window inside it (the browser's own).
bool FocusIn(HWND window, HWND control) {
    const HWND focus = FocusOf(window);
    return focus && (focus == control || IsChild(control, focus));
}

std::string NameOf(HWND window, const std::vector<std::pair<const char*, HWND>>& names) {
    const HWND focus = FocusOf(window);
    for (const auto& [name, control] : names)
        if (focus == control || IsChild(control, focus)) return name;
    return "something else";
}

class TabOrderTest : public LoopbackProgramTest {
  protected:
    // The store texts, as another process reads them.
    std::vector<std::wstring> StoreTexts(const std::vector<HWND>& stores) {
        std::vector<std::wstring> texts;
        texts.reserve(stores.size());
        for (HWND s : stores) texts.push_back(TextOf(s));
        return texts;
    }
};

TEST_F(TabOrderTest, ListWindowGoesRoundSearchBoxRefreshButtonAndTree) {
    StartProgram();
    const HWND list = program_.List();
    const HWND search = program_.ListControl(list_window::kSearchBox);
    const HWND refresh = program_.ListControl(list_window::kRefreshButton);
    const HWND tree = program_.ListControl(list_window::kTree);
    ASSERT_TRUE(ControlFound(search, "the search box"));
    ASSERT_TRUE(ControlFound(refresh, "the refresh button"));
    ASSERT_TRUE(ControlFound(tree, "the tree"));
    std::vector<HWND> stores;
    for (const Place& p : {list_window::kCategoryStore, list_window::kEntryStore,
                           list_window::kLinkStore, list_window::kChosenLinkStore}) {
        stores.push_back(program_.ListControl(p));
        ASSERT_TRUE(ControlFound(stores.back(), "a store"));
    }
    const std::vector<std::wstring> storesBefore = StoreTexts(stores);
    const std::vector<std::pair<const char*, HWND>> names = {
        {"search box", search}, {"refresh button", refresh}, {"tree", tree},
        {"a store", stores[0]}, {"a store", stores[1]},      {"a store", stores[2]},
        {"a store", stores[3]}};

    ClickAt(CentreOf(search));
    ASSERT_TRUE(WaitUntil([&] { return FocusIn(list, search); }));
    struct Step {
        bool shift;
        HWND expected;
        const char* name;
    };
    const Step steps[] = {{false, refresh, "refresh button"},
                          {false, tree, "tree"},
                          {false, search, "search box"},
                          {true, tree, "tree"},
                          {true, refresh, "refresh button"},
                          {true, search, "search box"},
                          {true, tree, "tree"},
                          {false, search, "search box"}};
    for (const Step& s : steps) {
        s.shift ? PressShifted(VK_TAB) : PressKey(VK_TAB);
        EXPECT_TRUE(WaitUntil([&] { return FocusIn(list, s.expected); }, 3000))
            << (s.shift ? "Shift+Tab" : "Tab") << " should reach the " << s.name << ", reached "
            << NameOf(list, names);
        // A letter after every Tab goes where the focus is, never into a store.
        TypeKeys("q");
    }
    EXPECT_EQ(StoreTexts(stores), storesBefore);

    // Enter in the search box reached by Tab still searches: b1 is item 4.
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusIn(list, search); }, 3000)) << NameOf(list, names);
    TypeKeys("b1");  // the text was selected: typing replaces it
    EXPECT_TRUE(WaitUntil([&] { return TextOf(search) == L"b1"; })) << "search box text";
    PressKey(VK_RETURN);
    RemoteTree remote = program_.Tree();
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<TreeItemView> items = remote.Items();
        return items.size() == 6 && remote.Selection() == items[4].item;
    })) << "Enter in the search box did not select b1";
    EXPECT_EQ(StoreTexts(stores), storesBefore);

    // Esc in the box reached by Tab closes the window.
    PressShifted(VK_TAB);
    PressShifted(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusIn(list, search); }, 3000)) << NameOf(list, names);
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(list); }));
    EXPECT_TRUE(IsWindowVisible(program_.Main()));
}

TEST_F(TabOrderTest, MainWindowGoesRoundLinkBoxAndBrowserAndThePromptsButtons) {
    server_.Serve("/gx.txt", {200, "2.0"});  // a newer version: the prompt shows
    StartProgram();
    const HWND main = program_.Main();
    const HWND linkBox = program_.MainControl(main_window::kLinkBox);
    const HWND browser = program_.MainControl(main_window::kBrowser);
    const HWND prompt = program_.MainControl(main_window::kUpdatePrompt);
    ASSERT_TRUE(ControlFound(linkBox, "the link box"));
    ASSERT_TRUE(ControlFound(browser, "the browser box"));
    ASSERT_TRUE(ControlFound(prompt, "the update prompt"));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(prompt) != FALSE; }));
    // The prompt's buttons, 否 then 是 as the table creates them.
    const HWND no = FindChildAt(prompt, DesignedPlace(main_window::kWindow, "按钮2"));
    const HWND yes = FindChildAt(prompt, DesignedPlace(main_window::kWindow, "按钮1"));
    ASSERT_TRUE(ControlFound(no, "the button 否"));
    ASSERT_TRUE(ControlFound(yes, "the button 是"));
    std::vector<HWND> stores;
    for (const Place& p :
         {main_window::kAddressStore, main_window::kOwnVersionStore, main_window::kVersionStore}) {
        stores.push_back(program_.MainControl(p));
        ASSERT_TRUE(ControlFound(stores.back(), "a store"));
    }
    const std::vector<std::wstring> storesBefore = StoreTexts(stores);
    const std::vector<std::pair<const char*, HWND>> names = {
        {"link box", linkBox}, {"browser", browser},   {"否", no},
        {"是", yes},           {"a store", stores[0]}, {"a store", stores[1]},
        {"a store", stores[2]}};

    ASSERT_TRUE(PutOnClipboard(L"magnet:?xt=urn:btih:tab"));
    ClickAt(CentreOf(linkBox));
    ASSERT_TRUE(WaitUntil([&] { return FocusIn(main, linkBox); }));
    const std::pair<HWND, const char*> round[] = {
        {browser, "browser"}, {no, "否"}, {yes, "是"}, {linkBox, "link box"}};
    for (const auto& step : round) {
        PressKey(VK_TAB);
        EXPECT_TRUE(WaitUntil([&] { return FocusIn(main, step.first); }, 3000))
            << "Tab should reach the " << step.second << ", reached " << NameOf(main, names);
    }
    PressShifted(VK_TAB);
    EXPECT_TRUE(WaitUntil([&] { return FocusIn(main, yes); }, 3000)) << NameOf(main, names);
    PressKey(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusIn(main, linkBox); }, 3000)) << NameOf(main, names);
    // Reached by Tab, the link box's text is selected: typing replaces it.
    TypeKeys("z9");
    EXPECT_TRUE(WaitUntil([&] { return TextOf(linkBox) == L"z9"; }))
        << "link box: " << std::string(TextOf(linkBox).begin(), TextOf(linkBox).end());
    EXPECT_EQ(StoreTexts(stores), storesBefore);
    EXPECT_TRUE(IsWindowVisible(prompt)) << "no key reached the prompt's buttons";

    // Esc in the link box reached by Tab closes MainWindow, without the question.
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusIn(main, linkBox); }, 3000)) << NameOf(main, names);
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(main); }));
}

}  // namespace
