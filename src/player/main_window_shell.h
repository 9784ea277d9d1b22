// The borderless MainWindow's behaviour as a window.
#pragma once

namespace tavelo {

void TitleDrag();
void MinimiseClicked();
void CloseClicked();
void LinkBoxPressed();

}  // namespace tavelo
