// The system message box as the program uses it.
#include <windows.h>

#include "base/encoding_win32.h"
#include "ui/runtime.h"

int ShowMessageBox(const Text& text, unsigned style, const Text* title) {
    if (!(style & MB_SYSTEMMODAL)) style |= MB_TASKMODAL;
    std::wstring wideText = GbkToWide(text);
    std::wstring wideTitle = GbkToWide(title ? *title : Text("信息："));
    switch (MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(), style)) {
        case IDOK:
            return 0;
        case IDCANCEL:
            return 1;
        case IDABORT:
            return 2;
        case IDRETRY:
            return 3;
        case IDIGNORE:
            return 4;
        case IDYES:
            return 5;
        case IDNO:
            return 6;
        default:
            return 0;
    }
}
