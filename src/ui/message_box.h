// The system message box: its style and answer as the program numbers them.
#pragma once

#include "text/text.h"

namespace tavelo {

// The two sides of ShowMessageBox. The style is the system's own number
// (the values of MB_OK, MB_YESNO, …, checked where the box is opened); the
// answer is numbered as the program reads it, not as the system's IDOK … IDNO.
namespace box_style {
inline constexpr unsigned kOk = 0, kYesNo = 4, kIconWarning = 48, kIconInformation = 64,
                          kSystemModal = 4096, kTaskModal = 8192;
}  // namespace box_style
namespace box_answer {
inline constexpr int kOk = 0, kCancel = 1, kAbort = 2, kRetry = 3, kIgnore = 4, kYes = 5, kNo = 6;
}  // namespace box_answer

// The system message box: no owner window, task-modal unless the style asks
// for system-modal, the title "信息：" when none is given; style is made of
// box_style, the answer is one of box_answer.
int ShowMessageBox(const Text& text, unsigned style = 0, const Text* title = nullptr);

}  // namespace tavelo
