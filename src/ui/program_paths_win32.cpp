// Where the program's file lies: its folder (made the current one) and name.
#include <windows.h>

#include <string>

#include "base/encoding_win32.h"
#include "ui/runtime_state_win32.h"

namespace tavelo {

void ReadProgramPaths() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return;
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t cut = path.find_last_of(L'\\');
    std::wstring dir = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
    R().programDirectory = WideToGbk(dir);
    R().programFileName = WideToGbk(cut == std::wstring::npos ? path : path.substr(cut + 1));
    // A failed change of the current directory is ignored.
    if (!dir.empty()) SetCurrentDirectoryW(dir.c_str());
}

const Text& ProgramDirectory() {
    return R().programDirectory;
}

const Text& ProgramFileName() {
    return R().programFileName;
}

}  // namespace tavelo
