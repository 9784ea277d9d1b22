#include "player/main_window_shell.h"

#include "player/main_window_roles.h"
#include "ui/runtime.h"

namespace tavelo {

using namespace forms;

void TitleDrag() {
    MoveWindowByCaption(MainWindow::Self);
}

void MinimiseClicked() {
    SetDisplayState(MainWindow::Self, display_state::kMinimised);
    // ListWindow is minimised along with MainWindow.
    SetDisplayState(ListWindow::Self, display_state::kMinimised);
}

// Ends the whole program, and only on a Yes.
void CloseClicked() {
    const Text title = "提示";
    if (ShowMessageBox("是否确定关闭？", box_style::kYesNo, &title) == box_answer::kYes)
        EndProgram(0);
}

void LinkBoxPressed() {
    SetText(kLinkBox, ClipboardText());
}

}  // namespace tavelo
