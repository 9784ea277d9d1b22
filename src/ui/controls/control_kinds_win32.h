// Factories of the control kinds, one file each.
#pragma once

#include <memory>

#include "ui/control_instance_win32.h"

namespace tavelo {

// The caller owns the object. For the browser box, button and edit box, making it creates no
// window yet; that happens in Create.
std::unique_ptr<ControlImpl> MakeEditBox();
std::unique_ptr<ControlImpl> MakePictureBox();
std::unique_ptr<ControlImpl> MakeButton();
std::unique_ptr<ControlImpl> MakePictureButton();
std::unique_ptr<ControlImpl> MakeProgressBar();
std::unique_ptr<ControlImpl> MakeTimer();
std::unique_ptr<ControlImpl> MakeBrowserBox();
std::unique_ptr<ControlImpl> MakeTreeBox();
std::unique_ptr<ControlImpl> MakeTransparentLabel();

// The button and edit box need no entry, since they use the system's own classes.
bool RegisterPictureBoxClass();
bool RegisterPictureButtonClass();
bool RegisterTimerClass();
bool RegisterBrowserBoxClass();
bool RegisterTransparentLabelClass();

// Registers the window classes of the control kinds.
bool RegisterControlClasses();

}  // namespace tavelo
