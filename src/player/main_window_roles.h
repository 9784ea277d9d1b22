// MainWindow's controls by their role in the player's handlers, beside the
// names the window's definition gives them.
#pragma once

#include "forms/forms.h"

namespace tavelo {

inline constexpr ControlRef kLinkBox = forms::MainWindow::编辑框1;
inline constexpr ControlRef kPlayerAddressStore = forms::MainWindow::编辑框2;
inline constexpr ControlRef kBrowser = forms::MainWindow::超文本浏览框1;
inline constexpr ControlRef kLogo = forms::MainWindow::图片框4;
inline constexpr ControlRef kEmptyLinkNotice = forms::MainWindow::图片框1;

}  // namespace tavelo
