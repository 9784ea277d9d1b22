// Timer: an invisible child window with a system timer, running from the
// creation of its window until the window is destroyed.
#include <windows.h>

#include "ui/controls/child_window_win32.h"
#include "ui/controls/control_kinds_win32.h"
#include "ui/runtime.h"

namespace tavelo {

namespace {

constexpr wchar_t kClass[] = L"TaveloTimer";
// Timer ids given with a window are separate for each window, so several timer controls can share
// this one.
constexpr UINT_PTR kTimerId = 1;

// The window serves to receive WM_TIMER. The interval is kept here because Get must report it even
// while no system timer runs.
class Timer : public ControlImpl {
  public:
    HWND Create(ControlInstance& self, HWND parent) override {
        interval_ = self.def->interval;
        HWND hwnd = CreateChildWindow(self, parent, kClass, 0);
        // The interval is in milliseconds; zero or less leaves the timer off. The hwnd check
        // matters because SetTimer with a null window would create a timer that belongs to no
        // window.
        if (hwnd && interval_ > 0) SetTimer(hwnd, kTimerId, static_cast<UINT>(interval_), nullptr);
        return hwnd;
    }

    PropertyValue Get(ControlInstance&, int number) override {
        return number == prop::kTimerInterval ? interval_ : 0;
    }

    bool Set(ControlInstance& self, int number, const PropertyValue& value) override {
        const int* v = std::get_if<int>(&value);
        if (!v || number != prop::kTimerInterval) return false;
        SetInterval(self.hwnd, *v);
        return true;
    }

    LRESULT OnMessage(ControlInstance& self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_TIMER && wp == kTimerId) {
            DeliverEvent(*self.window, self.index, EventKind::Periodic);
            return 0;
        }
        if (msg == WM_DESTROY) KillTimer(hwnd, kTimerId);
        return Next(self, hwnd, msg, wp, lp);
    }

  private:
    void SetInterval(HWND hwnd, int interval) {
        interval_ = interval;
        // Stopping first lets an interval of zero or less switch the timer off. A positive one
        // starts a full new period: after a change to 500, the next tick is due 500 ms from now.
        KillTimer(hwnd, kTimerId);
        if (interval_ > 0) SetTimer(hwnd, kTimerId, static_cast<UINT>(interval_), nullptr);
    }

    int interval_ = 0;
};

}  // namespace

std::unique_ptr<ControlImpl> MakeTimer() {
    return std::make_unique<Timer>();
}
bool RegisterTimerClass() {
    return RegisterControlClass(kClass);
}

}  // namespace tavelo
