// MainWindow: the player window, loaded at start-up.
#pragma once

#include "resource_ids.h"
#include "ui/definitions/window_definition.h"

namespace definitions {

// The two literals join into one string. The table below uses it as the edit text of 编辑框1, so the
// hint is the box's own content and can be read back as if it had been typed.
inline constexpr const char kLinkHint[] =
    "可输入磁力链，ED2K链接，迅雷、旋风、快车链接，http、https、mms、rtsp链接，bt种子40位Hash值，"
    "xlpan播放地址(xlpan://)，torrent种子链接，迅雷盘地址(11.14支持)";

// These makers are constexpr so that the tables below remain compile-time constants. The format
// given here chooses the loader in LoadPictureBitmap, so it must match how the resource is stored.
inline constexpr PictureRef Jpeg(int id) { return {PictureFormat::Jpeg, id}; }
inline constexpr PictureRef Bitmap(int id) { return {PictureFormat::Bitmap, id}; }
inline constexpr PictureRef Icon(int id) { return {PictureFormat::Icon, id}; }

// The order matters twice: it is the stacking order, and an entry's position is the index that
// ControlIndex returns. 图形按钮3 and 图形按钮2 therefore stand before the strip 图片框2 they lie on, and the
// browser, which fills nearly the whole window, stands last. A parent may be listed after its
// child, as 图片框2 is after 透明标签1. Places count from the parent: 按钮2 at 224, 96 inside 图片框3 at 320,
// 200 appears at 544, 296 in the window.
inline constexpr ControlDef kMainWindowControls[] = {
    {.name = "图片框3", .kind = ControlKind::PictureBox, .left = 320, .top = 200, .width = 350,
     .height = 135, .visible = false, .border = 0, .picture = Jpeg(IDR_UPDATE_PROMPT)},
    {.name = "图片框4", .kind = ControlKind::PictureBox, .left = 209, .top = 250, .width = 576,
     .height = 104, .border = 0, .picture = Bitmap(IDB_LOGO), .displayMode = 1},
    {.name = "按钮2", .kind = ControlKind::Button, .parent = "图片框3", .left = 224, .top = 96,
     .width = 96, .height = 24, .tabStop = true, .text = "否"},
    {.name = "按钮1", .kind = ControlKind::Button, .parent = "图片框3", .left = 40, .top = 96,
     .width = 96, .height = 24, .tabStop = true, .text = "是"},
    {.name = "图形按钮3", .kind = ControlKind::PictureButton, .left = 987, .top = 0, .width = 15,
     .height = 15, .picture = Jpeg(IDR_BTN_CLOSE)},
    {.name = "透明标签1", .kind = ControlKind::TransparentLabel, .parent = "图片框2", .left = 4,
     .top = 1, .width = 352, .height = 16, .font = {"宋体", 14, 400}, .textColour = Rgb(255, 255, 255)},
    {.name = "图形按钮2", .kind = ControlKind::PictureButton, .left = 972, .top = 0, .width = 15,
     .height = 15, .picture = Jpeg(IDR_BTN_MINIMISE)},
    {.name = "图片框2", .kind = ControlKind::PictureBox, .left = 0, .top = 0, .width = 1030,
     .height = 16, .border = 0, .picture = Jpeg(IDR_TITLE_MAIN), .displayMode = 1},
    {.name = "图片框1", .kind = ControlKind::PictureBox, .left = 320, .top = 200, .width = 350,
     .height = 135, .visible = false, .border = 0, .picture = Jpeg(IDR_WARNING)},
    {.name = "图形按钮1", .kind = ControlKind::PictureButton, .left = 808, .top = 538, .width = 191,
     .height = 45, .picture = Jpeg(IDR_BTN_PLAY)},
    // Hidden stores: below the client area, never seen.
    {.name = "编辑框4", .kind = ControlKind::EditBox, .left = 264, .top = 720, .width = 128,
     .height = 24, .tabStop = true, .backColour = Rgb(255, 255, 255)},
    {.name = "编辑框3", .kind = ControlKind::EditBox, .left = 480, .top = 672, .width = 136,
     .height = 24, .tabStop = true, .text = "1.9", .backColour = Rgb(255, 255, 255)},
    {.name = "编辑框2", .kind = ControlKind::EditBox, .left = 144, .top = 624, .width = 720,
     .height = 32, .tabStop = true, .backColour = Rgb(255, 255, 255)},
    {.name = "编辑框1", .kind = ControlKind::EditBox, .left = 4, .top = 537, .width = 804,
     .height = 47, .tabStop = true, .text = kLinkHint, .border = 5,
     .font = {"Arial Black", 21, 700}, .backColour = Rgb(255, 255, 255)},
    {.name = "超文本浏览框1", .kind = ControlKind::BrowserBox, .left = -4, .top = 8,
     .width = 1025, .height = 591, .tabStop = true, .text = "/index1.php", .textSize = 2,
     .offline = false, .silent = true},
};

// Controls are named here by plain strings that this table does not check against the one above,
// so a renamed control must be renamed here too. Dragging hangs on 透明标签1, which spans 4 to 356 of
// the title strip, not on the strip's picture.
inline constexpr EventBinding kMainWindowEvents[] = {
    {nullptr, EventKind::Created, HandlerId::MainWindowCreated},
    {nullptr, EventKind::PositionChanged, HandlerId::MainWindowMoved},
    {nullptr, EventKind::Activated, HandlerId::MainWindowActivated},
    {"按钮2", EventKind::Clicked, HandlerId::UpdateNoClicked},
    {"按钮1", EventKind::Clicked, HandlerId::UpdateYesClicked},
    {"图形按钮3", EventKind::Clicked, HandlerId::CloseClicked},
    {"透明标签1", EventKind::LeftButtonPressed, HandlerId::TitleDrag},
    {"图形按钮2", EventKind::Clicked, HandlerId::MinimiseClicked},
    {"图形按钮1", EventKind::Clicked, HandlerId::PlayButtonClicked},
    {"编辑框1", EventKind::LeftButtonPressed, HandlerId::LinkBoxPressed},
    {"超文本浏览框1", EventKind::NavigateComplete, HandlerId::OnBrowserNavigated},
};

// Border 0 leaves the window without a caption bar, which is why the title strip, close and
// minimise buttons are controls of its own. The close button ends at 987 + 15 = 1002, just inside
// the width of 1003, so a change of width must move both buttons. Display state 1 is
// display_state::kCentred. Controls and events are spans over the arrays above, not copies.
inline constexpr WindowDef kMainWindow = {
    .name = "MainWindow",
    .caption = "Tavelo",
    .left = 50, .top = 50, .width = 1003, .height = 591,
    .border = 0,
    .backColour = kSystemDefault,
    .controlBox = true, .maximiseBox = false, .minimiseBox = true,
    .displayState = 1,
    .movable = true,
    .escCloses = true,
    .showInTaskbar = true,
    .moveByPressingAnywhere = true,
    .alwaysOnTop = false,
    .visible = true,
    .controls = kMainWindowControls,
    .events = kMainWindowEvents,
};

}  // namespace definitions
