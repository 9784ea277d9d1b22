#include "catalogue/docking.h"

#include "forms/forms.h"
#include "ui/runtime.h"

namespace tavelo {

using namespace forms;

void RaiseListWindow() {
    SetAlwaysOnTop(ListWindow::Self, true);
    DelayWithEvents(20);
    SetAlwaysOnTop(ListWindow::Self, false);
}

void DockListWindow() {
    // A closed ListWindow stays closed: nothing to dock.
    if (!IsLoaded(ListWindow::Self)) return;
    SetLeft(ListWindow::Self, GetLeft(MainWindow::Self) - GetWidth(ListWindow::Self));
    SetTop(ListWindow::Self, GetTop(MainWindow::Self));
    RaiseListWindow();
}

void MainWindowActivated() {
    if (!IsLoaded(ListWindow::Self)) return;
    // Brings ListWindow back from the minimised state; docking undoes the
    // centring. A ListWindow that is shown already is not centred first: it
    // would stand in the middle of the screen for a moment, and a press meant
    // for it (or a reading of its place) would meet the middle instead.
    if (GetIntProperty(ListWindow::Self, prop::kDisplayState) != display_state::kNormal)
        SetDisplayState(ListWindow::Self, display_state::kCentred);
    DockListWindow();
}

void MainWindowMoved() {
    DockListWindow();
}

void ListTitlePressed() {
    MoveWindowByCaption(MainWindow::Self);
}

}  // namespace tavelo
