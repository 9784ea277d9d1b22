/*
 * Creates the window pair for a browser test and runs the message loop that keeps it working. Both
 * waits go through PumpUntil, which by turns drains the calling thread's queue and tests a
 * condition. A thread receives messages just for windows it created, so the waits belong on the
 * thread that made the TestWindows.
 */
#include "test_windows_win32.h"

namespace tavelo::test {
namespace {

constexpr wchar_t kTopClass[] = L"TaveloBrowserTestTop";
constexpr wchar_t kContainerClass[] = L"TaveloBrowserTestBox";

void RegisterOnce(const wchar_t* name) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);  // fails harmlessly when already there
}

void PumpWaiting() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

TestWindows::TestWindows(int width, int height) {
    RegisterOnce(kTopClass);
    RegisterOnce(kContainerClass);
    top_ = CreateWindowExW(0, kTopClass, L"browser test", WS_POPUP | WS_VISIBLE, 0, 0, width,
                           height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    container_ = CreateWindowExW(0, kContainerClass, nullptr,
                                 WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, 0, 0, width,
                                 height, top_, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TestWindows::~TestWindows() {
    Destroy();
}

void TestWindows::Destroy() {
    // Destroying the top window takes its child with it, so container_ needs no call of its own.
    if (top_) DestroyWindow(top_);
    top_ = nullptr;
    container_ = nullptr;
    PumpWaiting();
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        PumpWaiting();
        if (condition()) return true;
        // Unsigned subtraction gives the right time even when the tick count wraps to 0.
        if (GetTickCount() - start >= timeoutMs) return false;
        // Wakes on new input or after 20 ms, since the condition may change without a message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

}  // namespace tavelo::test
