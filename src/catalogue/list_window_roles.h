// ListWindow's controls by their role in the catalogue's handlers, beside the
// names the window's definition gives them.
#pragma once

#include "forms/forms.h"

namespace tavelo {

inline constexpr ControlRef kCategoryStore = forms::ListWindow::编辑框1;
inline constexpr ControlRef kEntryStore = forms::ListWindow::编辑框2;
inline constexpr ControlRef kLinkStore = forms::ListWindow::编辑框3;
inline constexpr ControlRef kChosenLinkStore = forms::ListWindow::编辑框4;
inline constexpr ControlRef kSearchBox = forms::ListWindow::编辑框5;
inline constexpr ControlRef kCatalogueTree = forms::ListWindow::树型框1;

}  // namespace tavelo
