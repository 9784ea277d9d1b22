// Where the windows' controls are designed to be: left, top, width and height
// relative to the parent's client area, as the window tables give them. The
// driver finds the controls of the running program by these rectangles.
#pragma once

struct Place {
    int left, top, width, height;
};

namespace main_window {
inline constexpr int kWidth = 1003, kHeight = 591;
inline constexpr Place kTitleStrip{0, 0, 1030, 16};  // 图片框2
inline constexpr Place kTitleLabel{4, 1, 352, 16};   // 透明标签1, inside the strip
inline constexpr Place kMinimiseButton{972, 0, 15, 15};
inline constexpr Place kCloseButton{987, 0, 15, 15};
inline constexpr Place kPlayButton{808, 538, 191, 45};
inline constexpr Place kLinkBox{4, 537, 804, 47};            // 编辑框1
inline constexpr Place kAddressStore{144, 624, 720, 32};     // 编辑框2, hidden
inline constexpr Place kOwnVersionStore{480, 672, 136, 24};  // 编辑框3, hidden
inline constexpr Place kVersionStore{264, 720, 128, 24};     // 编辑框4, hidden
inline constexpr Place kBrowser{-4, 8, 1025, 591};           // 超文本浏览框1
inline constexpr Place kUpdatePrompt{320, 200, 350, 135};    // 图片框3
inline constexpr Place kLogo{209, 250, 576, 104};            // 图片框4
}  // namespace main_window

namespace list_window {
inline constexpr int kWidth = 232, kHeight = 591;
inline constexpr Place kSearchBox{11, 21, 203, 24};      // 编辑框5
inline constexpr Place kTitleLabel{7, 2, 292, 16};       // 透明标签1
inline constexpr Place kTitleStrip{-11, 0, 900, 31};     // 图片框2, under the label
inline constexpr Place kTree{0, 49, 232, 514};           // 树型框1
inline constexpr Place kRefreshButton{4, 565, 224, 24};  // 按钮1
// The stores, right of the client area.
inline constexpr Place kCategoryStore{288, 8, 136, 144};     // 编辑框1
inline constexpr Place kEntryStore{408, 176, 136, 296};      // 编辑框2
inline constexpr Place kLinkStore{288, 176, 176, 296};       // 编辑框3
inline constexpr Place kChosenLinkStore{288, 152, 200, 24};  // 编辑框4
}  // namespace list_window
