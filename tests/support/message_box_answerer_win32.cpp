#include "message_box_answerer_win32.h"

namespace {

struct Search {
    DWORD pid;
    std::vector<HWND> boxes;
};

BOOL CALLBACK CollectBoxes(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    if (pid == search->pid && IsWindowVisible(hwnd) && std::wstring(cls) == L"#32770")
        search->boxes.push_back(hwnd);
    return TRUE;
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
        Search search{process_, {}};
        EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&search));
        for (HWND box : search.boxes) Answer(box);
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
