/*
 * Puts BrowserChildProc in front of the window procedures of the browser and the windows below it.
 * A navigation starts a walk of the window tree, which stores each newly hooked window with its
 * former procedure in subclassRegistry. BrowserChildProc looks that record up to pass on what it
 * does not swallow.
 */
#include "player/browser_hooks.h"

#include "ui/runtime.h"

namespace {

void Hook(HWND window) {
    if (!subclassRegistry) return;
    // The record exists before the new procedure can see a message.
    subclassRegistry->push_back({window, GetWindowLongA(window, GWL_WNDPROC)});
    LONG_PTR previous =
        SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(BrowserChildProc));
    // The exchange returns the procedure it really replaced, so that value wins over the one read
    // before it.
    if (previous) subclassRegistry->back().previousProcedure = previous;
}

}  // namespace

void OnBrowserNavigated() {
    if (HWND browser = WindowHandle(forms::MainWindow::超文本浏览框1)) SubclassWindowTree(browser);
}

void SubclassWindowTree(HWND window) {
    if (!FindSubclassRecord(window)) Hook(window);
    // FindWindowExA lists direct children only; the recursion reaches the deeper levels.
    for (HWND child = FindWindowExA(window, nullptr, nullptr, nullptr); child;
         child = FindWindowExA(window, child, nullptr, nullptr)) {
        if (!FindSubclassRecord(child)) Hook(child);
        SubclassWindowTree(child);
    }
}

std::optional<SubclassRecord> FindSubclassRecord(HWND window) {
    if (!subclassRegistry) return std::nullopt;
    for (const SubclassRecord& record : *subclassRegistry)
        if (record.window == window) return record;
    return std::nullopt;
}

LRESULT CALLBACK BrowserChildProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    return GuardedCall(
        [&] {
            // A copy, so the registry may change during the call below.
            std::optional<SubclassRecord> record = FindSubclassRecord(window);
            if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) return LRESULT{0};
            if (!record || !record->previousProcedure)
                return DefWindowProcA(window, message, wp, lp);
            return CallWindowProcA(reinterpret_cast<WNDPROC>(record->previousProcedure), window,
                                   message, wp, lp);
        },
        [&] { return DefWindowProcA(window, message, wp, lp); });
}
