// The window runtime with tables of its own, not the program's: it loads
// whatever definitions it is handed and refuses wrong ones.
#include <windows.h>

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "ui/runtime.h"

using namespace tavelo;

namespace {

enum class TestHandler : uint8_t { Created, Clicked, Count };

int g_created = 0;
int g_clicked = 0;
void OnCreated(const EventArgs&) {
    ++g_created;
}
void OnClicked(const EventArgs&) {
    ++g_clicked;
}

constexpr ControlDef kControls[] = {
    {.name = "box",
     .kind = ControlKind::EditBox,
     .left = 4,
     .top = 4,
     .width = 80,
     .height = 20,
     .text = "abc"},
    {.name = "go",
     .kind = ControlKind::Button,
     .left = 4,
     .top = 30,
     .width = 80,
     .height = 24,
     .text = "go"},
};
constexpr EventBinding kEvents[] = {
    {nullptr, EventKind::Created, TestHandler::Created},
    {"go", EventKind::Clicked, TestHandler::Clicked},
};
constexpr WindowDef kWindow = {.name = "TestWindow",
                               .caption = "test",
                               .left = 10,
                               .top = 10,
                               .width = 200,
                               .height = 100,
                               .border = 2,
                               .backColour = kSystemDefault,
                               .controlBox = true,
                               .maximiseBox = false,
                               .minimiseBox = false,
                               .displayState = 0,
                               .movable = true,
                               .escCloses = true,
                               .showInTaskbar = true,
                               .moveByPressingAnywhere = false,
                               .alwaysOnTop = false,
                               .visible = true,
                               .controls = kControls,
                               .events = kEvents};
constexpr const WindowDef* kWindows[] = {&kWindow};
constexpr WindowRef kSelf{0};

bool Prepare(std::span<const WindowDef* const> windows) {
    static const HandlerRoutine handlers[] = {OnCreated, OnClicked};
    static_assert(std::size(handlers) == static_cast<size_t>(TestHandler::Count));
    RuntimeSetup setup;
    setup.windows = windows;
    setup.handlers = handlers;
    setup.pageBase = "http://127.0.0.1:9";
    return PrepareRuntime(setup);
}

TEST(GenericRuntime, LoadsATableItIsHandedAndDeliversItsEvents) {
    g_created = g_clicked = 0;
    ASSERT_TRUE(Prepare(kWindows));
    ASSERT_TRUE(LoadWindow(kSelf, false));
    EXPECT_EQ(g_created, 1);
    const ControlRef box{kSelf, ControlIndex(kWindow, "box")};
    const ControlRef go{kSelf, ControlIndex(kWindow, "go")};
    EXPECT_EQ(GetText(box), "abc");
    SendMessageW(WindowHandle(go), BM_CLICK, 0, 0);
    PumpWaitingMessages();
    EXPECT_EQ(g_clicked, 1);
    DestroyWindow(WindowHandle(kSelf));
    PumpWaitingMessages();
    EXPECT_FALSE(IsLoaded(kSelf));
}

TEST(GenericRuntime, RefusesTablesThatContradictThemselves) {
    constexpr ControlDef twice[] = {
        {.name = "a", .kind = ControlKind::Button},
        {.name = "a", .kind = ControlKind::Button},
    };
    constexpr ControlDef orphan[] = {
        {.name = "a", .kind = ControlKind::Button, .parent = "nowhere"},
    };
    constexpr ControlDef inButton[] = {
        {.name = "a", .kind = ControlKind::Button},
        {.name = "b", .kind = ControlKind::Button, .parent = "a"},
    };
    constexpr EventBinding missing[] = {{"nobody", EventKind::Clicked, TestHandler::Clicked}};
    struct Case {
        const char* what;
        std::span<const ControlDef> controls;
        std::span<const EventBinding> events;
    };
    const Case cases[] = {
        {"two controls of one name", twice, {}},
        {"a parent that does not exist", orphan, {}},
        {"a parent that is no picture box", inButton, {}},
        {"a binding to a control that does not exist", kControls, missing},
    };
    for (const Case& c : cases) {
        WindowDef wrong = kWindow;
        wrong.controls = c.controls;
        wrong.events = c.events;
        const WindowDef* windows[] = {&wrong};
        EXPECT_FALSE(Prepare(windows)) << c.what;
    }
    const WindowDef* none[] = {nullptr};
    EXPECT_FALSE(Prepare(none)) << "a missing definition";
    EXPECT_TRUE(Prepare(kWindows)) << "the good table after the wrong ones";
}

}  // namespace
