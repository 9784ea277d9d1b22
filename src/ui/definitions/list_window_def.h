// ListWindow: the catalogue, docked on the left of MainWindow.
#pragma once

#include "resource_ids.h"
#include "ui/definitions/main_window_def.h"
#include "ui/definitions/window_definition.h"

namespace definitions {

// Names are the keys by which kListWindowEvents finds its controls. Initialisers must follow the
// member order of ControlDef, and members left out take their defaults. Positions are in the
// client area: the tree ends at 49 + 514 = 563, just above the refresh button at 565, which ends
// at 589 of the window's 591. The search button, 194 to 210 across, sits inside the search box,
// which spans 11 to 214.
inline constexpr ControlDef kListWindowControls[] = {
    {.name = "图形按钮1", .kind = ControlKind::PictureButton, .left = 194, .top = 23, .width = 16,
     .height = 16, .picture = Icon(IDI_SEARCH), .hotPicture = Icon(IDI_SEARCH),
     .pressedPicture = Icon(IDI_SEARCH)},
    {.name = "编辑框5", .kind = ControlKind::EditBox, .left = 11, .top = 21, .width = 203,
     .height = 24, .tabStop = true, .border = 0, .backColour = Rgb(255, 255, 255)},
    // Hidden stores: right of the client area, never seen.
    {.name = "编辑框2", .kind = ControlKind::EditBox, .left = 408, .top = 176, .width = 136,
     .height = 296, .tabStop = true, .multiLine = true, .backColour = Rgb(255, 255, 255)},
    {.name = "编辑框1", .kind = ControlKind::EditBox, .left = 288, .top = 8, .width = 136,
     .height = 144, .tabStop = true, .multiLine = true, .backColour = Rgb(255, 255, 255)},
    {.name = "按钮1", .kind = ControlKind::Button, .left = 4, .top = 565, .width = 224,
     .height = 24, .tabStop = true, .text = "刷新列表"},
    {.name = "编辑框3", .kind = ControlKind::EditBox, .left = 288, .top = 176, .width = 176,
     .height = 296, .tabStop = true, .multiLine = true, .backColour = Rgb(255, 255, 255)},
    {.name = "编辑框4", .kind = ControlKind::EditBox, .left = 288, .top = 152, .width = 200,
     .height = 24, .tabStop = true, .backColour = Rgb(255, 255, 255)},
    {.name = "树型框1", .kind = ControlKind::TreeBox, .left = 0, .top = 49, .width = 232,
     .height = 514, .tabStop = true, .text = "电影", .border = 0, .font = {"宋体", 12, 400},
     .textColour = Rgb(255, 255, 255), .backColour = Rgb(32, 32, 32),
     .picture = Bitmap(IDB_TREE_ITEM)},
    {.name = "透明标签1", .kind = ControlKind::TransparentLabel, .left = 7, .top = 2, .width = 292,
     .height = 16, .text = "Tavelo-免费的在线播放器", .font = {"宋体", 14, 400},
     .textColour = Rgb(255, 255, 255)},
    {.name = "图片框2", .kind = ControlKind::PictureBox, .left = -11, .top = 0, .width = 900,
     .height = 31, .border = 0, .backColour = Rgb(32, 32, 32), .picture = Bitmap(IDB_TITLE_LIST)},
};

// A null name binds an event of the window itself; the other names must match a .name above
// exactly, so rename both together. Title label and title picture share one handler because the
// label covers part of the picture, and a press on either should act alike.
inline constexpr EventBinding kListWindowEvents[] = {
    {nullptr, EventKind::Created, HandlerId::ListWindowCreated},
    {"图形按钮1", EventKind::Clicked, HandlerId::SearchButtonClicked},
    {"编辑框5", EventKind::KeyPressed, HandlerId::SearchKeyPressed},
    {"按钮1", EventKind::Clicked, HandlerId::RefreshClicked},
    {"树型框1", EventKind::DoubleClicked, HandlerId::EntryDoubleClicked},
    {"透明标签1", EventKind::LeftButtonPressed, HandlerId::ListTitlePressed},
    {"图片框2", EventKind::LeftButtonPressed, HandlerId::ListTitlePressed},
};

// moveByPressingAnywhere must stay false for the title picture's binding to work: in a window that
// moves by pressing anywhere, a picture box starts the move and delivers no press event. The width
// of 232 also cuts off the wider title picture and keeps the edit boxes from 288 onwards out of
// view.
inline constexpr WindowDef kListWindow = {
    .name = "ListWindow",
    .caption = "在线更新列表",
    .left = 50, .top = 50, .width = 232, .height = 591,
    .border = 0,
    .backColour = Rgb(35, 35, 35),
    .controlBox = true, .maximiseBox = false, .minimiseBox = false,
    .displayState = 1,
    .movable = true,
    .escCloses = true,
    .showInTaskbar = false,
    .moveByPressingAnywhere = false,
    .alwaysOnTop = false,
    .visible = true,
    .controls = kListWindowControls,
    .events = kListWindowEvents,
};

}  // namespace definitions
