#include "ui/controls/child_window_win32.h"

HWND CreateChildWindow(ControlInstance& self, HWND parent, const wchar_t* className, DWORD style,
                       DWORD exStyle, const wchar_t* text) {
    const StoredProps& p = self.stored;
    if (self.def->tabStop) style |= WS_TABSTOP;
    return CreateWindowExW(exStyle, className, text, style | WS_CHILD | WS_CLIPSIBLINGS, p.left,
                           p.top, p.width, p.height, parent, nullptr, RuntimeInstance(), &self);
}

EventArgs MousePressArgs(WPARAM wp, LPARAM lp) {
    EventArgs args;
    args.x = static_cast<short>(LOWORD(lp));
    args.y = static_cast<short>(HIWORD(lp));
    args.keyState = static_cast<int>(wp);
    return args;
}

bool RegisterControlClass(const wchar_t* name, WNDPROC proc, HBRUSH background) {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = RuntimeInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}
