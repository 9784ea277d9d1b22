#include "ui/runtime_state_win32.h"

#include "ui/runtime_services_win32.h"

namespace tavelo {

Runtime& R() {
    static Runtime runtime;
    return runtime;
}

HandlerRoutine BoundHandler(const WindowState& window, int control, EventKind event) {
    const Runtime& rt = R();
    for (const ResolvedBinding& b : rt.bindings[window.id.index]) {
        if (b.control != control || b.event != event) continue;
        return b.handler < rt.handlers.size() ? rt.handlers[b.handler] : nullptr;
    }
    return nullptr;
}

bool AnyWindowLoaded() {
    for (const WindowState& w : R().windows)
        if (w.loaded) return true;
    return false;
}

bool IsLoaded(WindowRef window) {
    return WindowStateOf(window).loaded;
}

WindowState& WindowStateOf(WindowRef window) {
    return R().windows[window.index];
}

std::span<WindowState> WindowStates() {
    return R().windows;
}

WindowState* FormState(HWND root) {
    for (WindowState& w : R().windows)
        if (w.hwnd && w.hwnd == root) return &w;
    return nullptr;
}

HWND HiddenWindow() {
    return R().hiddenWindow;
}

DWORD UiThreadId() {
    return R().uiThread.load();
}

HINSTANCE RuntimeInstance() {
    return R().instance;
}

Text PageAddress(std::string_view path) {
    return R().pageBase + Text(path);
}

}  // namespace tavelo
