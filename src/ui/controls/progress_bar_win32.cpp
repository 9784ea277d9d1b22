// Progress bar: the system progress bar, range 0 to 100 unless set.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "ui/controls/child_window_win32.h"
#include "ui/controls/control_kinds_win32.h"

namespace {

class ProgressBar : public ControlImpl {
  public:
    HWND Create(ControlInstance& self, HWND parent) override {
        HWND hwnd = CreateChildWindow(self, parent, PROGRESS_CLASSW, 0, WS_EX_STATICEDGE);
        if (!hwnd) return nullptr;
        SendMessageW(hwnd, PBM_SETRANGE32, 0, 100);
        SendMessageW(hwnd, PBM_SETPOS, 0, 0);
        SetWindowSubclass(hwnd, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(&self));
        return hwnd;
    }

    PropertyValue Get(ControlInstance& self, int number) override {
        switch (number) {
            case 11:
                return static_cast<int>(SendMessageW(self.hwnd, PBM_GETRANGE, TRUE, 0));
            case 12:
                return static_cast<int>(SendMessageW(self.hwnd, PBM_GETRANGE, FALSE, 0));
            case 13:
                return static_cast<int>(SendMessageW(self.hwnd, PBM_GETPOS, 0, 0));
            default:
                return 0;
        }
    }

    void Set(ControlInstance& self, int number, const PropertyValue& value) override {
        int v = std::get<int>(value);
        if (number == 11 || number == 12) {
            int low =
                number == 11 ? v : static_cast<int>(SendMessageW(self.hwnd, PBM_GETRANGE, TRUE, 0));
            int high = number == 12
                           ? v
                           : static_cast<int>(SendMessageW(self.hwnd, PBM_GETRANGE, FALSE, 0));
            SendMessageW(self.hwnd, PBM_SETRANGE32, low, high);
        } else if (number == 13) {
            // The position is limited to 0 … 32767, then the bar shows it within its range.
            SendMessageW(self.hwnd, PBM_SETPOS, std::clamp(v, 0, 32767), 0);
        }
    }

  private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                         DWORD_PTR ref) {
        auto* self = reinterpret_cast<ControlInstance*>(ref);
        // The second press of a pair is a press too.
        if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && StartMoveByPress(*self, lp))
            return 0;
        if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, SubclassProc, 1);
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
};

}  // namespace

std::unique_ptr<ControlImpl> MakeProgressBar() {
    return std::make_unique<ProgressBar>();
}
