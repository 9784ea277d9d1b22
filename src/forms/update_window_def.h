// UpdateWindow: the modal window of the online update.
#pragma once

#include "forms/handler_ids.h"
#include "ui/window_definition.h"

namespace tavelo {

namespace definitions {

inline constexpr ControlDef kUpdateWindowControls[] = {
    {.name = "进度条1",
     .kind = ControlKind::ProgressBar,
     .left = 8,
     .top = 8,
     .width = 272,
     .height = 32},
    {.name = "时钟",
     .kind = ControlKind::Timer,
     .left = 288,
     .top = 16,
     .width = 26,
     .height = 26,
     .visible = false,
     .interval = 1000},
};

inline constexpr EventBinding kUpdateWindowEvents[] = {
    {nullptr, EventKind::Created, HandlerId::UpdateWindowCreated},
    {"时钟", EventKind::Periodic, HandlerId::ProgressTick},
};

inline constexpr WindowDef kUpdateWindow = {
    .name = "UpdateWindow",
    .caption = "在线更新",
    .left = 50,
    .top = 50,
    .width = 294,
    .height = 79,
    .border = 2,
    .backColour = kSystemDefault,
    .controlBox = true,
    .maximiseBox = false,
    .minimiseBox = false,
    .displayState = 1,
    .movable = true,
    .escCloses = true,
    .showInTaskbar = true,
    .moveByPressingAnywhere = false,
    .alwaysOnTop = false,
    .visible = true,
    .controls = kUpdateWindowControls,
    .events = kUpdateWindowEvents,
};

}  // namespace definitions

}  // namespace tavelo
