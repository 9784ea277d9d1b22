#include "player/main_window_shell.h"

#include <windows.h>

#include "ui/encoding_win32.h"
#include "ui/runtime.h"
#include "update/version_check.h"

using namespace forms;

namespace {

// The clipboard's text, or the empty text when it holds none.
Text ClipboardText() {
    Text text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            size_t limit = GlobalSize(data) / sizeof(wchar_t);
            size_t n = 0;
            while (n < limit && wide[n]) ++n;
            text = WideToGbk(std::wstring_view(wide, n));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace

void MainWindowCreated() {
    CheckForUpdate();
    DeleteFileW(GbkToWide(ProgramDirectory() + "/gx.tmp").c_str());
    LoadWindow(WindowId::List, false);
    SetLeft(MainWindow::Self, GetSystemMetrics(SM_CXSCREEN) - GetWidth(MainWindow::Self) - 20);
}

void TitleDrag() {
    // The system's move loop, as if the caption had been pressed; returns
    // when the button is let go.
    if (HWND main = WindowHandle(MainWindow::Self))
        SendMessageA(main, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void MinimiseClicked() {
    SetDisplayState(MainWindow::Self, 2);
    SetDisplayState(ListWindow::Self, 2);
}

void CloseClicked() {
    const Text title = "提示";
    if (ShowMessageBox("是否确定关闭？", MB_YESNO, &title) == 5) EndProgram(0);
}

void LinkBoxPressed() {
    SetText(MainWindow::编辑框1, ClipboardText());
}
