// The clipboard's text, read as the link box pastes it.
#include <windows.h>

#include "ui/encoding_win32.h"
#include "ui/runtime.h"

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
