#include "ui/controls/control_kinds_win32.h"

namespace tavelo {

std::unique_ptr<ControlImpl> MakeControlImpl(ControlKind kind) {
    switch (kind) {
        case ControlKind::EditBox:
            return MakeEditBox();
        case ControlKind::PictureBox:
            return MakePictureBox();
        case ControlKind::Button:
            return MakeButton();
        case ControlKind::PictureButton:
            return MakePictureButton();
        case ControlKind::ProgressBar:
            return MakeProgressBar();
        case ControlKind::Timer:
            return MakeTimer();
        case ControlKind::BrowserBox:
            return MakeBrowserBox();
        case ControlKind::TreeBox:
            return MakeTreeBox();
        case ControlKind::TransparentLabel:
            return MakeTransparentLabel();
        // A top-level window is not a control, so it yields null, as does a value outside the
        // list; callers must expect that.
        case ControlKind::Window:
            break;
    }
    return nullptr;
}

// Stops at the first failure, leaving the remaining classes unregistered.
bool RegisterControlClasses() {
    return RegisterPictureBoxClass() && RegisterPictureButtonClass() && RegisterTimerClass() &&
           RegisterBrowserBoxClass() && RegisterTransparentLabelClass();
}

}  // namespace tavelo
