// Keeps ListWindow docked against the left edge of MainWindow.
#pragma once

void RaiseListWindow();
void DockListWindow();
void MainWindowActivated();
void MainWindowMoved();
void ListTitlePressed();
