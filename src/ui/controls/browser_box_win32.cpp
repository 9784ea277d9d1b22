// Browser box: a container window holding the system's web-browser object.
// At creation it sets offline and silent mode, applies the text size, then
// navigates to its start address on the service.
#include <windows.h>

#include "net/service_host.h"
#include "ui/browser/browser_host_win32.h"
#include "ui/controls/browser_box_win32.h"
#include "ui/controls/child_window_win32.h"
#include "ui/controls/control_kinds_win32.h"
#include "ui/encoding_win32.h"

namespace {

constexpr wchar_t kClass[] = L"TaveloBrowserBox";

class BrowserBox : public BrowserBoxImpl {
  public:
    HWND Create(ControlInstance& self, HWND parent) override {
        const ControlDef& d = *self.def;
        HWND hwnd = CreateChildWindow(self, parent, kClass, WS_CLIPCHILDREN);
        if (!hwnd) return nullptr;
        self_ = &self;
        textSize_ = d.textSize;
        offline_ = d.offline;
        silent_ = d.silent;
        address_ = ServiceAddress(d.text);
        // A browser that cannot be created leaves an empty box; the program goes on.
        if (SUCCEEDED(host_.Open(hwnd))) {
            // Called from inside the browser's COM call: nothing may leave it.
            host_.SetNavigateComplete(
                [this] { GuardedCall([this] { OnNavigateComplete(); }, [] {}); });
            tavelo::ui::BrowserStartSettings start;
            start.offline = offline_;
            start.silent = silent_;
            start.textSize = textSize_;
            start.address = GbkToWide(address_);
            host_.Start(start);
        }
        return hwnd;
    }

    PropertyValue Get(ControlInstance&, int number) override {
        switch (number) {
            case 8:
                return textSize_;
            case 9:
                return offline_ ? 1 : 0;
            case 10:
                return silent_ ? 1 : 0;
            case 11: {
                std::wstring location = host_.LocationUrl();
                return location.empty() ? address_ : WideToGbk(location);
            }
            default:
                return 0;
        }
    }

    void Set(ControlInstance&, int number, const PropertyValue& value) override {
        switch (number) {
            case 8:
                textSize_ = std::get<int>(value);
                host_.SetTextSize(textSize_);
                break;
            case 9:
                offline_ = std::get<int>(value) != 0;
                host_.SetOffline(offline_);
                break;
            case 10:
                silent_ = std::get<int>(value) != 0;
                host_.SetSilent(silent_);
                break;
            case 11:
                address_ = TextUpToZero(std::get<Text>(value));
                host_.Navigate(GbkToWide(address_));
                break;
            default:
                break;
        }
    }

    bool TranslateAccelerator(MSG* msg) override { return host_.TranslateAccelerator(msg); }
    void Shutdown() override { host_.Close(); }
    void Refresh() override { host_.Refresh(); }
    IWebBrowser2* Object() const override { return host_.WebBrowser(); }
    void Resize() { host_.Resize(); }
    void Close() { host_.Close(); }

  private:
    void OnNavigateComplete() {
        if (self_) DeliverEvent(*self_->window, self_->index, EventKind::NavigateComplete);
    }

    ControlInstance* self_ = nullptr;
    tavelo::ui::BrowserHost host_;
    Text address_;
    int textSize_ = 2;
    bool offline_ = false, silent_ = false;
};

LRESULT ProcBody(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    ControlInstance* self = ControlFromHwnd(hwnd);
    auto* box = self ? static_cast<BrowserBox*>(self->impl.get()) : nullptr;
    switch (msg) {
        case WM_SIZE:
            if (box) box->Resize();
            break;
        case WM_DESTROY:
            if (box) box->Close();
            break;
        case WM_ERASEBKGND: {
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillRect(reinterpret_cast<HDC>(wp), &rc,
                     static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            return 1;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return GuardedWindowCall([&] { return ProcBody(hwnd, msg, wp, lp); },
                             [&] { return DefWindowProcW(hwnd, msg, wp, lp); });
}

}  // namespace

std::unique_ptr<ControlImpl> MakeBrowserBox() {
    return std::make_unique<BrowserBox>();
}
bool RegisterBrowserBoxClass() {
    return RegisterControlClass(kClass, Proc);
}
