#include "ui/tab_order_win32.h"

#include <vector>

#include "ui/runtime_services_win32.h"

namespace tavelo {

namespace {

// Some of the control lies inside the client area of each of its parents, up
// to the window.
bool InsideItsParents(HWND control, HWND root) {
    RECT visible;
    GetWindowRect(control, &visible);
    for (HWND parent = GetParent(control); parent; parent = GetParent(parent)) {
        RECT client;
        GetClientRect(parent, &client);
        MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
        if (!IntersectRect(&visible, &visible, &client)) return false;
        if (parent == root) break;
    }
    return true;
}

bool TakesTabFocus(const ControlInstance& c, HWND root) {
    return c.def->tabStop && c.hwnd && IsWindowVisible(c.hwnd) && IsWindowEnabled(c.hwnd) &&
           InsideItsParents(c.hwnd, root);
}

// The window's control that holds the focus (the focus may lie in a window
// inside it, the browser's own), or -1.
int FocusedControl(const WindowState& w, HWND focus) {
    for (HWND h = focus; h && h != w.hwnd; h = GetParent(h))
        for (const ControlInstance& c : w.controls)
            if (c.hwnd == h) return c.index;
    return -1;
}

}  // namespace

bool MoveFocusByTab(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || !msg.hwnd) return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    const HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    WindowState* w = FormState(root);
    if (!w) return false;
    std::vector<int> order;
    for (const ControlInstance& c : w->controls)
        if (TakesTabFocus(c, root)) order.push_back(c.index);
    if (order.empty()) return false;

    const bool back = GetKeyState(VK_SHIFT) < 0;
    const int current = FocusedControl(*w, GetFocus());
    const int n = static_cast<int>(order.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (order[i] == current) at = i;
    // From outside the order (the window itself has the focus): the first, or
    // with Shift the last.
    const int next = at < 0 ? (back ? n - 1 : 0) : (at + (back ? n - 1 : 1)) % n;
    const ControlInstance& target = w->controls[order[next]];
    SetFocus(target.hwnd);
    // As dialogs do: an edit box reached by Tab has its text selected, so
    // that typing replaces it.
    if (target.def->kind == ControlKind::EditBox && GetFocus() == target.hwnd)
        SendMessageW(target.hwnd, EM_SETSEL, 0, -1);
    return true;
}

}  // namespace tavelo
