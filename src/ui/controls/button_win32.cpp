// Button: the system push button; its click arrives as BN_CLICKED at the parent.
#include <windows.h>

#include "ui/controls/child_window_win32.h"
#include "ui/controls/control_kinds_win32.h"
#include "ui/runtime.h"
#include "base/encoding_win32.h"

namespace tavelo {

namespace {

// Holds no state: the caption lives in the system window. CreateChildWindow puts no procedure in
// front of the system's own, so the button's messages do not pass through OnMessage.
class Button : public ControlImpl {
  public:
    HWND Create(ControlInstance& self, HWND parent) override {
        std::wstring caption = GbkToWide(self.def->text);
        HWND hwnd = CreateChildWindow(self, parent, L"BUTTON",
                                      BS_PUSHBUTTON | BS_CENTER | BS_VCENTER, 0, caption.c_str());
        // Without this the button would draw in the old system font. A stock font needs no
        // deleting.
        if (hwnd)
            SendMessageW(hwnd, WM_SETFONT,
                         reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return hwnd;
    }

    PropertyValue Get(ControlInstance& self, int number) override {
        if (number != prop::kText) return 0;
        // Room for 255 characters and the terminator; a caption of 300 characters reads back as
        // its first 255.
        wchar_t text[256] = {};
        GetWindowTextW(self.hwnd, text, 256);
        return WideToGbk(text);
    }

    bool Set(ControlInstance& self, int number, const PropertyValue& value) override {
        const Text* text = std::get_if<Text>(&value);
        // Only a text value for the caption is accepted.
        if (!text || number != prop::kText) return false;
        SetWindowTextW(self.hwnd, GbkToWide(*text).c_str());
        return true;
    }
};

}  // namespace

std::unique_ptr<ControlImpl> MakeButton() {
    return std::make_unique<Button>();
}

}  // namespace tavelo
