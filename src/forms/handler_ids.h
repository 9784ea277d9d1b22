// The program's handlers by identifier: the window tables bind events to
// them, and app/ gives each its routine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ui/runtime.h"

namespace tavelo {

enum class HandlerId : uint8_t {
    MainWindowCreated,
    MainWindowMoved,
    MainWindowActivated,
    UpdateNoClicked,
    UpdateYesClicked,
    CloseClicked,
    TitleDrag,
    MinimiseClicked,
    PlayButtonClicked,
    LinkBoxPressed,
    OnBrowserNavigated,
    UpdateWindowCreated,
    ProgressTick,
    ListWindowCreated,
    SearchButtonClicked,
    SearchKeyPressed,
    RefreshClicked,
    EntryDoubleClicked,
    ListTitlePressed,
    Count,
};

// The routine of each identifier, at the identifier's number.
using HandlerTable = std::array<HandlerRoutine, static_cast<size_t>(HandlerId::Count)>;

}  // namespace tavelo
