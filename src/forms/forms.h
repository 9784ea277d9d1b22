// The program's windows and their controls, addressed by name as the
// handlers write them: forms::MainWindow::编辑框2, forms::ListWindow::树型框1.
// (The namespace keeps UpdateWindow apart from the Win32 function of that name.)
#pragma once

#include "forms/list_window_def.h"
#include "forms/main_window_def.h"
#include "forms/update_window_def.h"
#include "ui/window_definition.h"

namespace tavelo {

namespace forms {

// The definitions handed to the runtime; a window's Self is its place here.
inline constexpr const WindowDef* kWindows[] = {
    &definitions::kMainWindow,
    &definitions::kUpdateWindow,
    &definitions::kListWindow,
};

#define TAVELO_CONTROL(name)                             \
    inline constexpr ControlRef name {                   \
        Self, ControlIndex(*kWindows[Self.index], #name) \
    }

namespace MainWindow {
inline constexpr WindowRef Self{0};
TAVELO_CONTROL(图片框3);
TAVELO_CONTROL(图片框4);
TAVELO_CONTROL(按钮2);
TAVELO_CONTROL(按钮1);
TAVELO_CONTROL(图形按钮3);
TAVELO_CONTROL(透明标签1);
TAVELO_CONTROL(图形按钮2);
TAVELO_CONTROL(图片框2);
TAVELO_CONTROL(图片框1);
TAVELO_CONTROL(图形按钮1);
TAVELO_CONTROL(编辑框4);
TAVELO_CONTROL(编辑框3);
TAVELO_CONTROL(编辑框2);
TAVELO_CONTROL(编辑框1);
TAVELO_CONTROL(超文本浏览框1);
}  // namespace MainWindow

namespace UpdateWindow {
inline constexpr WindowRef Self{1};
TAVELO_CONTROL(进度条1);
TAVELO_CONTROL(时钟);
}  // namespace UpdateWindow

namespace ListWindow {
inline constexpr WindowRef Self{2};
TAVELO_CONTROL(图形按钮1);
TAVELO_CONTROL(编辑框5);
TAVELO_CONTROL(编辑框2);
TAVELO_CONTROL(编辑框1);
TAVELO_CONTROL(按钮1);
TAVELO_CONTROL(编辑框3);
TAVELO_CONTROL(编辑框4);
TAVELO_CONTROL(树型框1);
TAVELO_CONTROL(透明标签1);
TAVELO_CONTROL(图片框2);
}  // namespace ListWindow

static_assert(kWindows[MainWindow::Self.index] == &definitions::kMainWindow);
static_assert(kWindows[UpdateWindow::Self.index] == &definitions::kUpdateWindow);
static_assert(kWindows[ListWindow::Self.index] == &definitions::kListWindow);

}  // namespace forms

#undef TAVELO_CONTROL

}  // namespace tavelo
