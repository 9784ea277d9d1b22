#include "ui/browser/browser_hooks_win32.h"

#include <algorithm>

#include "ui/runtime.h"

namespace tavelo {

namespace {

// User-interface thread only, like the windows it names.
std::vector<SubclassRecord> subclassRegistry;

void Hook(HWND window) {
    // The record exists before the new procedure can see a message.
    subclassRegistry.push_back(
        {window, reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC))});
    const LONG_PTR previous =
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BrowserChildProc));
    if (previous) subclassRegistry.back().previousProcedure = reinterpret_cast<WNDPROC>(previous);
}

// The window is going: a later window may get the same handle.
void Forget(HWND window) {
    std::erase_if(subclassRegistry,
                  [window](const SubclassRecord& record) { return record.window == window; });
}

}  // namespace

void SubclassWindowTree(HWND window) {
    if (!FindSubclassRecord(window)) Hook(window);
    // A window hooked earlier is still walked, since a new page may have added windows below it.
    for (HWND child = FindWindowExW(window, nullptr, nullptr, nullptr); child;
         child = FindWindowExW(window, child, nullptr, nullptr)) {
        if (!FindSubclassRecord(child)) Hook(child);
        SubclassWindowTree(child);
    }
}

std::optional<SubclassRecord> FindSubclassRecord(HWND window) {
    for (const SubclassRecord& record : subclassRegistry)
        if (record.window == window) return record;
    return std::nullopt;
}

std::vector<SubclassRecord> SubclassRecords() {
    return subclassRegistry;
}

LRESULT CALLBACK BrowserChildProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    return GuardedCall(
        [&] {
            // A copy, because the procedure called below may hook or destroy windows and so move
            // the registry's elements.
            std::optional<SubclassRecord> record = FindSubclassRecord(window);
            if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) return LRESULT{0};
            LRESULT result = 0;
            if (!record || !record->previousProcedure)
                result = DefWindowProcW(window, message, wp, lp);
            else
                result = CallWindowProcW(record->previousProcedure, window, message, wp, lp);
            // WM_NCDESTROY is a window's last message. The record goes after the former procedure
            // has run, so messages sent meanwhile still find it.
            if (message == WM_NCDESTROY) Forget(window);
            return result;
        },
        [&] {
            // The record must go on this path too, or a later window with the same handle would
            // count as hooked.
            if (message == WM_NCDESTROY) Forget(window);
            return DefWindowProcW(window, message, wp, lp);
        });
}

}  // namespace tavelo
