// The program as shipped (but built for this tree's port), against the sample
// service that CTest starts around these tests on that port: what a user sees
// at start-up, and playing an entry of the sample catalogue.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_finder.h"
#include "player/url_escape.h"
#include "polling.h"
#include "running_program.h"
#include "screenshot_scene.h"
#include "user_input.h"

using namespace tavelo;

namespace {

// From service/www: the category file's lines and the first entry's record
// (whose link names the sample service's usual port, as a link may).
const wchar_t* const kSampleCategories[] = {L"电影", L"电视剧", L"动漫", L"综艺", L"纪录片"};
constexpr wchar_t kFirstEntry[] = L"星河往事";
constexpr wchar_t kFirstEntryLink[] = L"http://127.0.0.1:8765/media/样片.webm";
constexpr char kFirstEntryLinkGbk[] = "http://127.0.0.1:8765/media/样片.webm";

class SampleServiceTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(program_.Start(TaveloExePath())); }
    void TearDown() override { program_.Process().Kill(); }

    HWND VisiblePrompt() const {
        HWND prompt = program_.MainControl(main_window::kUpdatePrompt);
        return prompt && IsWindowVisible(prompt) ? prompt : nullptr;
    }

    RunningProgram program_;
};

TEST_F(SampleServiceTest, StartShowsTheUpdatePromptAndTheCatalogue) {
    HWND prompt = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (prompt = VisiblePrompt()) != nullptr; }))
        << "the sample version 2.0 shows no update prompt";
    if (prompt) {
        EXPECT_EQ(TextOf(FindChildAt(prompt, main_window::kPromptYes)), L"是");
        EXPECT_EQ(TextOf(FindChildAt(prompt, main_window::kPromptNo)), L"否");
    }

    std::vector<TreeItemView> items = program_.Tree().Items();
    std::vector<std::wstring> categories;
    for (const TreeItemView& item : items)
        if (item.depth == 0) categories.push_back(item.text);
    EXPECT_EQ(categories, std::vector<std::wstring>(std::begin(kSampleCategories),
                                                    std::end(kSampleCategories)));
    ASSERT_GE(items.size(), 2u);
    EXPECT_TRUE(items[0].expanded);
    EXPECT_EQ(items[1].text, kFirstEntry);
}

TEST_F(SampleServiceTest, DoubleClickPlaysAnEntryOfTheSampleCatalogue) {
    RemoteTree tree = program_.Tree();
    std::vector<TreeItemView> items = tree.Items();
    ASSERT_GE(items.size(), 2u);
    ASSERT_EQ(items[1].text, kFirstEntry);
    RECT label{};
    ASSERT_TRUE(tree.LabelRect(items[1].item, &label));
    DoubleClickAt({(label.left + label.right) / 2, (label.top + label.bottom) / 2});

    HWND linkBox = program_.MainControl(main_window::kLinkBox);
    HWND address = program_.MainControl(main_window::kAddressStore);
    ASSERT_TRUE(ControlFound(linkBox, "the link box"));
    ASSERT_TRUE(ControlFound(address, "the hidden address box"));
    EXPECT_TRUE(WaitUntil([&] { return TextOf(linkBox) == kFirstEntryLink; }));
    const std::string expected =
        "http://" TAVELO_SAMPLE_HOST "/index1.php#!u=" + UrlEscape(kFirstEntryLinkGbk);
    EXPECT_TRUE(WaitUntil(
        [&] { return TextOf(address) == std::wstring(expected.begin(), expected.end()); }));
}

// Not a check: holds the start-up scene still while a script outside Wine
// takes the screenshot. The script names a folder in TAVELO_SCENE_DIR; this
// writes "ready" there with the rectangle to keep and waits for "taken".
TEST_F(SampleServiceTest, ScreenshotScene) {
    const char* dir = SceneFolder();
    if (!dir) GTEST_SKIP() << "run by the screenshot script";
    ASSERT_TRUE(WaitUntil([&] { return VisiblePrompt() != nullptr; }));
    EXPECT_TRUE(HoldSceneForScreenshot(program_, dir));
}

}  // namespace
