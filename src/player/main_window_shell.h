// The borderless MainWindow's behaviour as a window.
#pragma once

void TitleDrag();
void MinimiseClicked();
void CloseClicked();
void LinkBoxPressed();
