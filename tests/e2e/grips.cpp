/*
 * Turns a grip into a screen point by finding its control at the designed place and adding an
 * offset from that control's top-left corner. The offsets are chosen to miss the controls lying on
 * top.
 */
#include "grips.h"

#include "control_finder.h"

bool GripPoint(const RunningProgram& program, Grip grip, POINT* at) {
    HWND window = nullptr;
    // This y serves each grip except ListWindow's strip, which sets its own.
    int x = 0, y = 8;
    switch (grip) {
        case Grip::ListTitleLabel:
            window = program.ListControl(list_window::kTitleLabel);
            x = 60;
            break;
        case Grip::ListTitleStrip:
            // Window x 222: right of the search box (11..214), below the
            // label (2..18), inside the 232-wide window.
            window = program.ListControl(list_window::kTitleStrip);
            // Counted from the strip's own left edge, 11 left of the window's: 233 here is 222 in
            // the window.
            x = 11 + 222;
            y = 26;
            break;
        case Grip::MainTitleStrip:
            // Right of the label (4..356), left of the picture buttons (972..).
            window = program.MainControl(main_window::kTitleStrip);
            x = 600;
            break;
        case Grip::MainTitleLabel:
            window = program.MainTitleLabel();
            x = 100;
            break;
    }
    // The caller's point stays untouched when the control was not found.
    if (window) *at = PointIn(window, x, y);
    return window != nullptr;
}

std::string GripName(Grip grip) {
    switch (grip) {
        case Grip::ListTitleLabel:
            return "ListTitleLabel";
        case Grip::ListTitleStrip:
            return "ListTitleStrip";
        case Grip::MainTitleStrip:
            return "MainTitleStrip";
        case Grip::MainTitleLabel:
            return "MainTitleLabel";
    }
    return "Unknown";
}
