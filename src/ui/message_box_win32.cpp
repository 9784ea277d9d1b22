// The system message box as the program uses it.
#include <windows.h>

#include "base/encoding_win32.h"
#include "ui/message_box.h"
#include "ui/ui_thread_check_win32.h"

namespace tavelo {

// ShowMessageBox passes the style to the system unchanged, so the build stops if a constant
// differs from the system's.
static_assert(box_style::kOk == MB_OK && box_style::kYesNo == MB_YESNO &&
              box_style::kIconWarning == MB_ICONWARNING &&
              box_style::kIconInformation == MB_ICONINFORMATION &&
              box_style::kSystemModal == MB_SYSTEMMODAL && box_style::kTaskModal == MB_TASKMODAL);

int ShowMessageBox(const Text& text, unsigned style, const Text* title) {
    // A box of another thread still shows, so that its message is not lost;
    // the log names the caller.
    CheckOnUiThread("ShowMessageBox");
    if (!(style & box_style::kSystemModal)) style |= box_style::kTaskModal;
    std::wstring wideText = GbkToWide(text);
    std::wstring wideTitle = GbkToWide(title ? *title : Text("信息："));
    switch (MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(), style)) {
        case IDOK:
            return box_answer::kOk;
        case IDCANCEL:
            return box_answer::kCancel;
        case IDABORT:
            return box_answer::kAbort;
        case IDRETRY:
            return box_answer::kRetry;
        case IDIGNORE:
            return box_answer::kIgnore;
        case IDYES:
            return box_answer::kYes;
        case IDNO:
            return box_answer::kNo;
        default:
            return box_answer::kOk;
    }
}

}  // namespace tavelo
