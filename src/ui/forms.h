// The program's windows and their controls, addressed by name as the
// handlers write them: forms::MainWindow::编辑框2, forms::ListWindow::树型框1.
// (The namespace keeps UpdateWindow apart from the Win32 function of that name.)
#pragma once

#include <cstdint>

#include "ui/definitions/list_window_def.h"
#include "ui/definitions/main_window_def.h"
#include "ui/definitions/update_window_def.h"

// kWindowCount is written by hand and must grow with this list.
enum class WindowId : uint8_t { Main, Update, List };
inline constexpr int kWindowCount = 3;

// A plain value that holds no system handle, so it can be a constant and outlive any loading or
// closing of the window. The property functions look up the live control afresh on each call.
struct ControlRef {
    WindowId window;
    int control;  // index in the window's definition, or kWindowItself
};

const WindowDef& DefinitionOf(WindowId id);

// The control's name serves both as the C++ identifier and, through #name, as the string to look
// up. Because the constant is constexpr, a name absent from the definition reaches the throw in
// ControlIndex and stops the build. For example, 图片框4 is the second entry of kMainWindow and
// becomes {WindowId::Main, 1}.
#define TAVELO_CONTROL(win, def, name)             \
    inline constexpr ControlRef name {             \
        win, ControlIndex(definitions::def, #name) \
    }

namespace forms {

namespace MainWindow {
// The index -1 can never be a table position, so it marks the window itself.
inline constexpr ControlRef Self{WindowId::Main, kWindowItself};
TAVELO_CONTROL(WindowId::Main, kMainWindow, 图片框3);
TAVELO_CONTROL(WindowId::Main, kMainWindow, 图片框4);
TAVELO_CONTROL(WindowId::Main, kMainWindow, 按钮2);
TAVELO_CONTROL(WindowId::Main, kMainWindow, 按钮1);
TAVELO_CONTROL(WindowId::Main, kMainWindow, 图形按钮3);
TAVELO_CONTROL(WindowId::Main, kMainWindow, 透明标签1);
TAVELO_CONTROL(WindowId::Main, kMainWindow, 图形按钮2);
TAVELO_CONTROL(WindowId::Main, kMainWindow, 图片框2);
TAVELO_CONTROL(WindowId::Main, kMainWindow, 图片框1);
TAVELO_CONTROL(WindowId::Main, kMainWindow, 图形按钮1);
TAVELO_CONTROL(WindowId::Main, kMainWindow, 编辑框4);
TAVELO_CONTROL(WindowId::Main, kMainWindow, 编辑框3);
TAVELO_CONTROL(WindowId::Main, kMainWindow, 编辑框2);
TAVELO_CONTROL(WindowId::Main, kMainWindow, 编辑框1);
TAVELO_CONTROL(WindowId::Main, kMainWindow, 超文本浏览框1);
}  // namespace MainWindow

namespace UpdateWindow {
inline constexpr ControlRef Self{WindowId::Update, kWindowItself};
// Indices start again at 0 in each window: 进度条1 is 0 and 时钟 is 1 here.
TAVELO_CONTROL(WindowId::Update, kUpdateWindow, 进度条1);
TAVELO_CONTROL(WindowId::Update, kUpdateWindow, 时钟);
}  // namespace UpdateWindow

namespace ListWindow {
inline constexpr ControlRef Self{WindowId::List, kWindowItself};
// Several names, such as 图形按钮1 and 编辑框2, also exist in MainWindow; the namespace and the WindowId
// keep them apart.
TAVELO_CONTROL(WindowId::List, kListWindow, 图形按钮1);
TAVELO_CONTROL(WindowId::List, kListWindow, 编辑框5);
TAVELO_CONTROL(WindowId::List, kListWindow, 编辑框2);
TAVELO_CONTROL(WindowId::List, kListWindow, 编辑框1);
TAVELO_CONTROL(WindowId::List, kListWindow, 按钮1);
TAVELO_CONTROL(WindowId::List, kListWindow, 编辑框3);
TAVELO_CONTROL(WindowId::List, kListWindow, 编辑框4);
TAVELO_CONTROL(WindowId::List, kListWindow, 树型框1);
TAVELO_CONTROL(WindowId::List, kListWindow, 透明标签1);
TAVELO_CONTROL(WindowId::List, kListWindow, 图片框2);
}  // namespace ListWindow

}  // namespace forms

#undef TAVELO_CONTROL
