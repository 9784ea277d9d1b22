// Progress bar: the system progress bar, range 0 to 100 unless set.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "ui/controls/child_window_win32.h"
#include "ui/controls/control_kinds_win32.h"
#include "ui/runtime.h"

namespace tavelo {

namespace {

// Keeps no copy of range or position: the system control holds them, and Get and Set exchange
// messages with it.
class ProgressBar : public ControlImpl {
  public:
    HWND Create(ControlInstance& self, HWND parent) override {
        HWND hwnd = CreateSystemControl(self, parent, PROGRESS_CLASSW, 0, WS_EX_STATICEDGE);
        if (!hwnd) return nullptr;
        // The 32-bit message takes the low limit in wParam and the high limit in lParam, without
        // packing both into 16-bit halves.
        SendMessageW(hwnd, PBM_SETRANGE32, 0, 100);
        SendMessageW(hwnd, PBM_SETPOS, 0, 0);
        return hwnd;
    }

    PropertyValue Get(ControlInstance& self, int number) override {
        switch (number) {
            case prop::kProgressLow:
                return Low(self.hwnd);
            case prop::kProgressHigh:
                return High(self.hwnd);
            case prop::kProgressPosition:
                return static_cast<int>(SendMessageW(self.hwnd, PBM_GETPOS, 0, 0));
            default:
                return 0;
        }
    }

    bool Set(ControlInstance& self, int number, const PropertyValue& value) override {
        const int* v = std::get_if<int>(&value);
        if (!v) return false;
        // The message sets both limits at once, so the one not being changed is read back first
        // and sent again. With a range of 0 to 100, setting the high limit to 250 sends 0 and 250.
        if (number == prop::kProgressLow)
            SendMessageW(self.hwnd, PBM_SETRANGE32, *v, High(self.hwnd));
        else if (number == prop::kProgressHigh)
            SendMessageW(self.hwnd, PBM_SETRANGE32, Low(self.hwnd), *v);
        else if (number == prop::kProgressPosition)
            // The position is limited to 0 … 32767, then the bar shows it within its range.
            SendMessageW(self.hwnd, PBM_SETPOS, std::clamp(*v, 0, 32767), 0);
        else
            return false;
        return true;
    }

    LRESULT OnMessage(ControlInstance& self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override {
        // The second press of a pair is a press too.
        if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && StartMoveByPress(self, lp))
            return 0;
        return Next(self, hwnd, msg, wp, lp);
    }

  private:
    // PBM_GETRANGE returns one limit per call: the low one when wParam is TRUE, the high one when
    // it is FALSE.
    static int Low(HWND hwnd) {
        return static_cast<int>(SendMessageW(hwnd, PBM_GETRANGE, TRUE, 0));
    }
    static int High(HWND hwnd) {
        return static_cast<int>(SendMessageW(hwnd, PBM_GETRANGE, FALSE, 0));
    }
};

}  // namespace

std::unique_ptr<ControlImpl> MakeProgressBar() {
    return std::make_unique<ProgressBar>();
}

}  // namespace tavelo
