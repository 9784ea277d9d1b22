// Timer: an invisible child window with a system timer, running from the
// creation of its window until the window is destroyed.
#include <windows.h>

#include "ui/controls/child_window_win32.h"
#include "ui/controls/control_kinds_win32.h"

namespace {

constexpr wchar_t kClass[] = L"TaveloTimer";
constexpr UINT_PTR kTimerId = 1;

class Timer : public ControlImpl {
  public:
    HWND Create(ControlInstance& self, HWND parent) override {
        interval_ = self.def->interval;
        HWND hwnd = CreateChildWindow(self, parent, kClass, 0);
        if (hwnd && interval_ > 0) SetTimer(hwnd, kTimerId, static_cast<UINT>(interval_), nullptr);
        return hwnd;
    }

    PropertyValue Get(ControlInstance&, int number) override { return number == 8 ? interval_ : 0; }

    void Set(ControlInstance& self, int number, const PropertyValue& value) override {
        if (number != 8) return;
        interval_ = std::get<int>(value);
        KillTimer(self.hwnd, kTimerId);
        if (interval_ > 0) SetTimer(self.hwnd, kTimerId, static_cast<UINT>(interval_), nullptr);
    }

  private:
    int interval_ = 0;
};

LRESULT ProcBody(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER && wp == kTimerId) {
        if (ControlInstance* self = ControlFromHwnd(hwnd))
            DeliverEvent(*self->window, self->index, EventKind::Periodic);
        return 0;
    }
    if (msg == WM_DESTROY) KillTimer(hwnd, kTimerId);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return GuardedWindowCall([&] { return ProcBody(hwnd, msg, wp, lp); },
                             [&] { return DefWindowProcW(hwnd, msg, wp, lp); });
}

}  // namespace

std::unique_ptr<ControlImpl> MakeTimer() {
    return std::make_unique<Timer>();
}
bool RegisterTimerClass() {
    return RegisterControlClass(kClass, Proc);
}
