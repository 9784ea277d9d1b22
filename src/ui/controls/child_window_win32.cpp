#include "ui/controls/child_window_win32.h"

#include "ui/runtime_services_win32.h"

namespace tavelo {

namespace {

ControlInstance* InstanceOf(HWND hwnd) {
    return reinterpret_cast<ControlInstance*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT Dispatch(ControlInstance& self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCDESTROY) {
        // The instance may outlive the window, its control object may not:
        // the window lets go of both.
        if (self.systemProc)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self.systemProc));
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    ControlImpl* impl = self.impl.get();
    if (!impl) return CallNextProcedure(self, hwnd, msg, wp, lp);
    return GuardedWindowCall([&] { return impl->OnMessage(self, hwnd, msg, wp, lp); },
                             [&] { return CallNextProcedure(self, hwnd, msg, wp, lp); });
}

LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // A message that comes before WM_NCCREATE finds no instance and gets the default handling.
    ControlInstance* self = InstanceOf(hwnd);
    return self ? Dispatch(*self, hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK FrontProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Put in only together with the user data, and both go at WM_NCDESTROY;
    // should someone else have taken the user data, the window still gets
    // the default handling rather than a crash.
    ControlInstance* self = InstanceOf(hwnd);
    return self ? Dispatch(*self, hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

// Position and size come from the stored properties, not the definition. The instance's address
// goes along as the creation parameter, so the instance must not move while the window lives.
HWND CreateChildWindow(ControlInstance& self, HWND parent, const wchar_t* className, DWORD style,
                       DWORD exStyle, const wchar_t* text) {
    const StoredProps& p = self.stored;
    if (self.def->tabStop) style |= WS_TABSTOP;
    return CreateWindowExW(exStyle, className, text, style | WS_CHILD | WS_CLIPSIBLINGS, p.left,
                           p.top, p.width, p.height, parent, nullptr, RuntimeInstance(), &self);
}

HWND CreateSystemControl(ControlInstance& self, HWND parent, const wchar_t* className, DWORD style,
                         DWORD exStyle, const wchar_t* text) {
    HWND hwnd = CreateChildWindow(self, parent, className, style, exStyle, text);
    if (!hwnd) return nullptr;
    // The user data goes in first, since FrontProc looks there from its first message. Messages
    // sent during creation itself reach only the system's procedure, so OnMessage does not see
    // WM_CREATE here.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&self));
    self.systemProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FrontProc)));
    return hwnd;
}

EventArgs MousePressArgs(WPARAM wp, LPARAM lp) {
    EventArgs args;
    // The cast to short keeps the sign: with the mouse captured, a point 5 pixels left of the
    // control arrives as 0xFFFB and becomes -5, not 65531.
    args.x = static_cast<short>(LOWORD(lp));
    args.y = static_cast<short>(HIWORD(lp));
    args.buttons = static_cast<int>(wp);
    return args;
}

bool RegisterControlClass(const wchar_t* name, HBRUSH background) {
    WNDCLASSEXW wc{sizeof(wc)};
    // Without this style a quick second press would arrive as another WM_LBUTTONDOWN instead of
    // WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ControlProc;
    wc.hInstance = RuntimeInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // With a null brush the default handling erases nothing, so the control has to paint its own
    // background.
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

}  // namespace tavelo
