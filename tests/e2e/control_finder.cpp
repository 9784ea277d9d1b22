/*
 * Identifies controls of another process by geometry and reads their text by message. FindChildAt
 * passes a ChildQuery through EnumChildWindows to MatchChild, which stores the first direct child
 * whose rectangle equals the place. Text requests carry a time-out so that a hung program cannot
 * block the driver.
 */
#include "control_finder.h"

#include <vector>

namespace {

struct ChildQuery {
    HWND parent;
    Place place;
    HWND found;
};

RECT RectInParent(HWND parent, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    // Treats the RECT as its two corner points and moves both from screen to client coordinates.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

BOOL CALLBACK MatchChild(HWND child, LPARAM param) {
    auto* q = reinterpret_cast<ChildQuery*>(param);
    // EnumChildWindows walks grandchildren too; the place is the parent's.
    if (GetParent(child) != q->parent) return TRUE;
    RECT r = RectInParent(q->parent, child);
    if (r.left == q->place.left && r.top == q->place.top && r.right - r.left == q->place.width &&
        r.bottom - r.top == q->place.height) {
        q->found = child;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindChildAt(HWND parent, const Place& place) {
    ChildQuery q{parent, place, nullptr};
    EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return L"";
    // The length leaves out the terminator, but WM_GETTEXT counts it in the buffer size: 5
    // characters need 6.
    std::vector<wchar_t> buffer(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    // A failed read leaves copied at 0 and gives an empty text.
    return std::wstring(buffer.data(), copied);
}

RECT ScreenRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

POINT CentreOf(HWND window) {
    RECT r = ScreenRectOf(window);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

POINT PointIn(HWND window, int dx, int dy) {
    RECT r = ScreenRectOf(window);
    return {r.left + dx, r.top + dy};
}
