#include <windows.h>

#include <cstdio>
#include <vector>

#include "base/encoding_win32.h"
#include "base/log_platform.h"

namespace tavelo {

bool DebuggerSinkAlways() noexcept {
    return true;
}

void WriteToDebugger(std::string_view line) noexcept {
    try {
        OutputDebugStringW(GbkToWide(line).c_str());
    } catch (...) {
    }
}

std::string LogPathFromEnvironment() {
    const DWORD needed = GetEnvironmentVariableW(L"TAVELO_LOG", nullptr, 0);
    if (needed == 0) return {};
    std::vector<wchar_t> path(needed);
    const DWORD length = GetEnvironmentVariableW(L"TAVELO_LOG", path.data(), needed);
    // The first call counts the terminator and the second does not: a path of 10 characters gives
    // needed 11 and length 10. A length of needed or more means the variable grew between the
    // calls.
    if (length == 0 || length >= needed) return {};
    return WideToGbk(std::wstring_view(path.data(), length));
}

std::FILE* OpenLogFile(const std::string& path) noexcept {
    try {
        return _wfopen(GbkToWide(path).c_str(), L"ab");
    } catch (...) {
        // A conversion that runs out of memory counts as a file that did not open.
        return nullptr;
    }
}

void LocalTime(std::time_t seconds, std::tm* out) noexcept {
    localtime_s(out, &seconds);
}

}  // namespace tavelo
