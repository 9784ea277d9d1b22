// Where the windows' controls are designed to be: left, top, width and height
// relative to the parent's client area, read from the window tables
// themselves. The driver finds the controls of the running program by these
// rectangles.
#pragma once

#include <string_view>

#include "forms/list_window_def.h"
#include "forms/main_window_def.h"

using namespace tavelo;

struct Place {
    int left, top, width, height;
};

constexpr Place DesignedPlace(const WindowDef& window, std::string_view control) {
    const ControlDef& c = window.controls[static_cast<size_t>(ControlIndex(window, control))];
    return {c.left, c.top, c.width, c.height};
}

namespace main_window {
inline constexpr const WindowDef& kWindow = definitions::kMainWindow;
inline constexpr int kWidth = kWindow.width, kHeight = kWindow.height;
inline constexpr Place kTitleStrip = DesignedPlace(kWindow, "图片框2");
inline constexpr Place kTitleLabel = DesignedPlace(kWindow, "透明标签1");  // inside the strip
inline constexpr Place kMinimiseButton = DesignedPlace(kWindow, "图形按钮2");
inline constexpr Place kCloseButton = DesignedPlace(kWindow, "图形按钮3");
inline constexpr Place kPlayButton = DesignedPlace(kWindow, "图形按钮1");
inline constexpr Place kLinkBox = DesignedPlace(kWindow, "编辑框1");
inline constexpr Place kAddressStore = DesignedPlace(kWindow, "编辑框2");     // hidden
inline constexpr Place kOwnVersionStore = DesignedPlace(kWindow, "编辑框3");  // hidden
inline constexpr Place kVersionStore = DesignedPlace(kWindow, "编辑框4");     // hidden
inline constexpr Place kBrowser = DesignedPlace(kWindow, "超文本浏览框1");
inline constexpr Place kUpdatePrompt = DesignedPlace(kWindow, "图片框3");
inline constexpr Place kPromptYes = DesignedPlace(kWindow, "按钮1");  // inside the prompt
inline constexpr Place kPromptNo = DesignedPlace(kWindow, "按钮2");   // inside the prompt
inline constexpr Place kLogo = DesignedPlace(kWindow, "图片框4");
}  // namespace main_window

namespace list_window {
inline constexpr const WindowDef& kWindow = definitions::kListWindow;
inline constexpr int kWidth = kWindow.width, kHeight = kWindow.height;
inline constexpr Place kSearchBox = DesignedPlace(kWindow, "编辑框5");
inline constexpr Place kTitleLabel = DesignedPlace(kWindow, "透明标签1");
inline constexpr Place kTitleStrip = DesignedPlace(kWindow, "图片框2");  // under the label
inline constexpr Place kTree = DesignedPlace(kWindow, "树型框1");
inline constexpr Place kRefreshButton = DesignedPlace(kWindow, "按钮1");
// The stores, right of the client area.
inline constexpr Place kCategoryStore = DesignedPlace(kWindow, "编辑框1");
inline constexpr Place kEntryStore = DesignedPlace(kWindow, "编辑框2");
inline constexpr Place kLinkStore = DesignedPlace(kWindow, "编辑框3");
inline constexpr Place kChosenLinkStore = DesignedPlace(kWindow, "编辑框4");
}  // namespace list_window
