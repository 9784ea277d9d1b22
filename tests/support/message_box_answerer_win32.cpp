#include "message_box_answerer_win32.h"

#include "process_windows_win32.h"

namespace {

bool IsDialog(HWND hwnd) {
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    return std::wstring(cls) == L"#32770";
}

BOOL CALLBACK CollectStaticText(HWND hwnd, LPARAM param) {
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    if (std::wstring(cls) == L"Static") {
        wchar_t text[512] = {};
        GetWindowTextW(hwnd, text, 512);
        if (text[0]) *reinterpret_cast<std::wstring*>(param) += text;
    }
    return TRUE;
}

}  // namespace

MessageBoxAnswerer::MessageBoxAnswerer(int button, DWORD process)
    : button_(button), process_(process), thread_(&MessageBoxAnswerer::Run, this) {}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    stop_ = true;
    thread_.join();
}

std::vector<std::wstring> MessageBoxAnswerer::Texts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
}

void MessageBoxAnswerer::Run() {
    while (!stop_) {
        for (HWND window : VisibleProcessWindows(process_))
            if (IsDialog(window)) Answer(window);
        Sleep(20);
    }
}

void MessageBoxAnswerer::Answer(HWND box) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (HWND done : answered_)
            if (done == box) return;
        answered_.push_back(box);
        std::wstring text;
        EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&text));
        texts_.push_back(text);
    }
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, button_)));
}
