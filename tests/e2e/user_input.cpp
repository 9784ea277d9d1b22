#include "user_input.h"

#include <cstring>
#include <functional>

namespace {

void SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = dx;
    in.mi.dy = dy;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof(in));
}

// Absolute input coordinates run from 0 to 65535 over the primary screen;
// rounding up lands on the intended pixel.
LONG Normalised(LONG pixel, int screenSize) {
    return static_cast<LONG>((static_cast<long long>(pixel) * 65536 + screenSize - 1) / screenSize);
}

// Lets the target's thread take the event before the next one comes.
void Settle() {
    Sleep(15);
}

}  // namespace

void MoveMouseTo(POINT at) {
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
              Normalised(at.x, GetSystemMetrics(SM_CXSCREEN)),
              Normalised(at.y, GetSystemMetrics(SM_CYSCREEN)));
    POINT now{};
    GetCursorPos(&now);
    if (now.x != at.x || now.y != at.y) SetCursorPos(at.x, at.y);
    Settle();
}

void LeftDown() {
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Settle();
}

void LeftUp() {
    SendMouse(MOUSEEVENTF_LEFTUP);
    Settle();
}

void ClickAt(POINT at) {
    MoveMouseTo(at);
    LeftDown();
    // Held like a person's click: a press that activates MainWindow runs its
    // activation handler, whose nested message loop would otherwise take a
    // quick release before the control has seen the press.
    Sleep(100);
    LeftUp();
}

void DoubleClickAt(POINT at) {
    MoveMouseTo(at);
    LeftDown();
    LeftUp();
    LeftDown();
    LeftUp();
}

bool InMoveLoop(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
           (info.flags & GUI_INMOVESIZE) != 0;
}

void DragBy(POINT from, int dx, int dy, HWND moving, const std::function<bool()>& arrived,
            int steps) {
    MoveMouseTo(from);
    LeftDown();
    // The system's move loop takes its start point when it begins; moves
    // before that would be lost.
    const DWORD start = GetTickCount();
    while (!InMoveLoop(moving) && GetTickCount() - start < 3000) Sleep(10);
    // Wine's move loop lets the first pointer move go by: a one-pixel nudge
    // first, then the path to the target.
    const POINT nudge{from.x + 1, from.y};
    const POINT target{from.x + dx, from.y + dy};
    MoveMouseTo(nudge);
    for (int i = 1; i <= steps; ++i)
        MoveMouseTo({nudge.x + (target.x - nudge.x) * i / steps, nudge.y + dy * i / steps});
    // The program's docking waits dispatch messages inside the move loop and
    // can take pointer moves meant for it; like a user, hover at the target
    // until the window has caught up.
    for (int attempt = 0; attempt < 20 && !arrived(); ++attempt) {
        Sleep(50);
        MoveMouseTo({target.x, target.y + 1});
        MoveMouseTo(target);
    }
    LeftUp();
}

void PressKey(WORD virtualKey) {
    INPUT in[2]{};
    in[0].type = INPUT_KEYBOARD;
    in[0].ki.wVk = virtualKey;
    in[1] = in[0];
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
    Settle();
}

void PressShifted(WORD virtualKey) {
    INPUT in[4]{};
    for (INPUT& i : in) i.type = INPUT_KEYBOARD;
    in[0].ki.wVk = VK_SHIFT;
    in[1].ki.wVk = virtualKey;
    in[2].ki.wVk = virtualKey;
    in[2].ki.dwFlags = KEYEVENTF_KEYUP;
    in[3].ki.wVk = VK_SHIFT;
    in[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, in, sizeof(INPUT));
    Settle();
}

void TypeKeys(const char* keys) {
    for (const char* k = keys; *k; ++k) {
        const char c = *k;
        PressKey(static_cast<WORD>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    }
}

bool PutOnClipboard(const std::wstring& text) {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return false;
    if (void* p = GlobalLock(memory)) {
        std::memcpy(p, text.c_str(), bytes);
        GlobalUnlock(memory);
    }
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    // On success the clipboard owns the memory.
    const bool stored = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!stored) GlobalFree(memory);
    return stored;
}
