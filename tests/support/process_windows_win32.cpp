#include "process_windows_win32.h"

namespace {

struct Search {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == search->processId && IsWindowVisible(hwnd)) search->found.push_back(hwnd);
    return TRUE;
}

std::wstring CaptionOf(HWND hwnd) {
    std::wstring caption(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    caption.resize(static_cast<size_t>(
        GetWindowTextW(hwnd, caption.data(), static_cast<int>(caption.size()))));
    return caption;
}

}  // namespace

std::vector<HWND> VisibleProcessWindows(DWORD processId) {
    Search search{processId, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindProcessWindow(DWORD processId, const std::wstring& caption) {
    for (HWND hwnd : VisibleProcessWindows(processId))
        if (CaptionOf(hwnd) == caption) return hwnd;
    return nullptr;
}
