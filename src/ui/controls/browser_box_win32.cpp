// Browser box: a container window holding the system's web-browser object.
// At creation it sets offline and silent mode, applies the text size, then
// navigates to its start page (its text, a path under the page base).
#include <windows.h>

#include "ui/browser/browser_host_win32.h"
#include "ui/controls/browser_box_win32.h"
#include "ui/controls/child_window_win32.h"
#include "ui/controls/control_kinds_win32.h"
#include "ui/gdi_win32.h"
#include "base/encoding_win32.h"
#include "ui/runtime.h"
#include "ui/runtime_services_win32.h"

namespace tavelo {

namespace {

// Creation and registration share this name, so the class must be registered before the first box
// is created.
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
        address_ = PageAddress(d.text);
        // A browser that cannot be created leaves an empty box; the program goes on.
        if (SUCCEEDED(host_.Open(hwnd))) {
            // Called from inside the browser's COM call: nothing may leave it.
            host_.SetNavigateComplete(
                [this] { GuardedCall([this] { OnNavigateComplete(); }, [] {}); });
            BrowserStartSettings start;
            start.offline = offline_;
            start.silent = silent_;
            start.textSize = textSize_;
            start.address = GbkToWide(address_);
            host_.Start(start);
        }
        return hwnd;
    }

    // Text size and modes are the values last asked for, not read back from the browser; only the
    // address consults it. An unknown number gives 0.
    PropertyValue Get(ControlInstance&, int number) override {
        switch (number) {
            case prop::kBrowserTextSize:
                return textSize_;
            case prop::kBrowserOffline:
                return offline_ ? 1 : 0;
            case prop::kBrowserSilent:
                return silent_ ? 1 : 0;
            case prop::kBrowserAddress:
                return Address();
            default:
                return 0;
        }
    }

    // Number and value type must both match: an integer given for the address changes nothing and
    // returns false. True means the property was recognised, not that the browser carried it out.
    bool Set(ControlInstance&, int number, const PropertyValue& value) override {
        const int* v = std::get_if<int>(&value);
        const Text* text = std::get_if<Text>(&value);
        if (number == prop::kBrowserTextSize && v)
            SetTextSize(*v);
        else if (number == prop::kBrowserOffline && v)
            SetOffline(*v != 0);
        else if (number == prop::kBrowserSilent && v)
            SetSilent(*v != 0);
        else if (number == prop::kBrowserAddress && text)
            Navigate(*text);
        else
            return false;
        return true;
    }

    LRESULT OnMessage(ControlInstance& self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override {
        switch (msg) {
            case WM_SIZE:
                host_.Resize();
                break;
            // WM_DESTROY arrives while the window still exists, so the browser is taken down
            // before its container disappears. Shutdown may have closed it already, which Close
            // allows for.
            case WM_DESTROY:
                host_.Close();
                break;
            case WM_ERASEBKGND:
                FillClientArea(hwnd, reinterpret_cast<HDC>(wp), Rgb(255, 255, 255));
                // A nonzero result tells the system that the background has been erased.
                return 1;
            case WM_SETFOCUS:
                // The focus belongs in the browser, which takes the keys.
                if (host_.Focus()) return 0;
                // Without a browser window the focus stays on the container and gets the default
                // handling.
                break;
            default:
                break;
        }
        return Next(self, hwnd, msg, wp, lp);
    }

    bool TranslateAccelerator(MSG* msg) override { return host_.TranslateAccelerator(msg); }
    void Shutdown() override { host_.Close(); }
    void Refresh() override { host_.Refresh(); }
    IWebBrowser2* Object() const override { return host_.WebBrowser(); }

  private:
    // After the user follows a link this is the page actually shown, not the one requested. The
    // stored address stands in while the browser reports none.
    Text Address() const {
        std::wstring location = host_.LocationUrl();
        return location.empty() ? address_ : WideToGbk(location);
    }

    // The value is stored before the host is told, so a later Get returns it even if the browser
    // refuses. The two mode setters below work the same way.
    void SetTextSize(int size) {
        textSize_ = size;
        host_.SetTextSize(textSize_);
    }

    void SetOffline(bool offline) {
        offline_ = offline;
        host_.SetOffline(offline_);
    }

    void SetSilent(bool silent) {
        silent_ = silent;
        host_.SetSilent(silent_);
    }

    // The text is cut at its first zero byte and used as it stands, whereas the start address in
    // Create goes through ServiceAddress.
    void Navigate(const Text& address) {
        address_ = TextUpToZero(address);
        host_.Navigate(GbkToWide(address_));
    }

    // Runs inside the guarded handler set in Create, once for the page and once for each frame, so
    // one navigation can deliver several events.
    void OnNavigateComplete() {
        if (self_) DeliverEvent(*self_->window, self_->index, EventKind::NavigateComplete);
    }

    ControlInstance* self_ = nullptr;
    BrowserHost host_;
    Text address_;
    int textSize_ = 2;
    bool offline_ = false, silent_ = false;
};

}  // namespace

std::unique_ptr<ControlImpl> MakeBrowserBox() {
    return std::make_unique<BrowserBox>();
}
bool RegisterBrowserBoxClass() {
    return RegisterControlClass(kClass);
}

}  // namespace tavelo
