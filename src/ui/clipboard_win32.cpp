// The clipboard's text, read as the link box pastes it.
#include <windows.h>

#include "base/encoding_win32.h"
#include "base/global_memory_win32.h"
#include "ui/clipboard.h"

namespace tavelo {

// Gives an empty text when the clipboard cannot be opened or holds no Unicode text.
Text ClipboardText() {
    Text text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        GlobalLockGuard lock(data);
        if (const auto* wide = static_cast<const wchar_t*>(lock.Data())) {
            // The block's size bounds the search for the terminator: 10 bytes allow at most 5
            // characters.
            size_t limit = lock.Size() / sizeof(wchar_t);
            size_t n = 0;
            while (n < limit && wide[n]) ++n;
            text = WideToGbk(std::wstring_view(wide, n));
        }
    }
    // The handle stays the clipboard's property and is not freed.
    CloseClipboard();
    return text;
}

}  // namespace tavelo
