// The shape of a window definition: the window's own properties and its
// controls, in stacking order (the first control of a parent lies on top).
// The program's definitions are data tables, one per window, which it hands
// to the runtime; and how a handler addresses a window or control of them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace tavelo {

enum class ControlKind : uint8_t {
    Window,
    EditBox,
    PictureBox,
    Button,
    PictureButton,
    ProgressBar,
    Timer,
    BrowserBox,
    TreeBox,
    TransparentLabel,
};

enum class PictureFormat : uint8_t { None, Jpeg, Bitmap, Icon };

struct PictureRef {
    PictureFormat format = PictureFormat::None;
    int resourceId = 0;
};

struct FontSpec {
    const char* face = nullptr;  // GBK; nullptr: the system's default GUI font
    int height = 0;              // character height in pixels
    int weight = 400;
};

// 0xRRGGBB, or kSystemDefault for the button-face colour.
using Colour = int32_t;
inline constexpr Colour kSystemDefault = -1;
constexpr Colour Rgb(int r, int g, int b) {
    return (r << 16) | (g << 8) | b;
}

enum class EventKind : uint8_t {
    Created,
    PositionChanged,
    SizeChanged,
    Activated,
    Deactivated,
    Clicked,
    LeftButtonPressed,
    KeyPressed,
    DoubleClicked,
    Periodic,
    NavigateComplete,  // the browser's "跳转完毕"
};

inline constexpr int kWindowItself = -1;

// The runtime knows a handler by its number in the table of routines the
// program hands it; the program's tables name it by its own identifier.
struct EventBinding {
    template <typename HandlerId>
    requires std::is_enum_v<HandlerId>
    constexpr EventBinding(const char* controlName, EventKind kind, HandlerId id)
        : control(controlName), event(kind), handler(static_cast<uint8_t>(id)) {}

    const char* control;  // control name, or nullptr for the window itself
    EventKind event;
    uint8_t handler;
};

struct ControlDef {
    const char* name;
    ControlKind kind;
    const char* parent = nullptr;  // a container control's name; nullptr: the window
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool disabled = false;
    bool tabStop = false;
    const char* text = "";  // edit text, button caption, label text, browser start path
    int border = 1;         // edit and picture boxes: box_border::
    bool multiLine = false;
    FontSpec font{};
    Colour textColour = 0;
    Colour backColour = kSystemDefault;
    PictureRef picture{};  // picture box picture, picture button's normal picture
    PictureRef hotPicture{};
    PictureRef pressedPicture{};
    int displayMode = 0;  // picture box: 0 own size, 1 stretched, 2 centred and shrunk
    int interval = 0;     // timer, in milliseconds
    int textSize = 2;     // browser: 0 smallest to 4 largest
    bool offline = false;
    bool silent = false;
};

// The borders of an edit or picture box.
namespace box_border {
inline constexpr int kNone = 0, kSunken = 1, kThinLine = 5;
}  // namespace box_border

// The display states of a window.
namespace display_state {
inline constexpr int kNormal = 0, kCentred = 1, kMinimised = 2, kMaximised = 3;
}  // namespace display_state

struct WindowDef {
    const char* name;
    const char* caption;
    int left, top, width, height;
    int border;  // 0 none, 2 fixed with a caption bar
    Colour backColour;
    bool controlBox, maximiseBox, minimiseBox;
    int displayState;  // display_state::
    bool movable;
    bool escCloses;
    bool showInTaskbar;
    bool moveByPressingAnywhere;
    bool alwaysOnTop;
    bool visible;
    std::span<const ControlDef> controls;
    std::span<const EventBinding> events;
};

// Index of the named control in a definition; fails to compile in a constant
// expression when the name is not there, so names and tables cannot drift.
constexpr int ControlIndex(const WindowDef& def, std::string_view name) {
    for (size_t i = 0; i < def.controls.size(); ++i)
        if (std::string_view(def.controls[i].name) == name) return static_cast<int>(i);
    throw "no such control";
}

// A window by its place in the list of definitions handed to PrepareRuntime.
struct WindowRef {
    uint8_t index;
};

// A window or one of its controls.
struct ControlRef {
    constexpr ControlRef(WindowRef inWindow, int index) : window(inWindow), control(index) {}
    // The window itself.
    constexpr ControlRef(WindowRef itself) : window(itself), control(kWindowItself) {}

    WindowRef window;
    int control;  // index in the window's definition, or kWindowItself
};

}  // namespace tavelo
