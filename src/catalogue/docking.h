// Keeps ListWindow docked against the left edge of MainWindow.
#pragma once

namespace tavelo {

void RaiseListWindow();
void DockListWindow();
void MainWindowActivated();
void MainWindowMoved();
void ListTitlePressed();

}  // namespace tavelo
