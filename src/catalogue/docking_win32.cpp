#include "catalogue/docking.h"

#include <windows.h>

#include "ui/runtime.h"

using namespace forms;

void RaiseListWindow() {
    SetAlwaysOnTop(ListWindow::Self, true);
    DelayWithEvents(20);
    SetAlwaysOnTop(ListWindow::Self, false);
}

void DockListWindow() {
    // A closed ListWindow stays closed: nothing to dock.
    if (!IsLoaded(WindowId::List)) return;
    SetLeft(ListWindow::Self, GetLeft(MainWindow::Self) - GetWidth(ListWindow::Self));
    SetTop(ListWindow::Self, GetTop(MainWindow::Self));
    RaiseListWindow();
}

void MainWindowActivated() {
    if (!IsLoaded(WindowId::List)) return;
    // Brings ListWindow back from the minimised state; docking undoes the centring.
    SetDisplayState(ListWindow::Self, display_state::kCentred);
    DockListWindow();
}

void MainWindowMoved() {
    DockListWindow();
}

void ListTitlePressed() {
    if (HWND main = WindowHandle(MainWindow::Self))
        SendMessageA(main, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}
