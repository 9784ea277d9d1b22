#include "base/encoding_win32.h"

#include <windows.h>

namespace tavelo {

namespace {
constexpr UINT kGbk = 936;
}

std::wstring GbkToWide(std::string_view gbk) {
    if (gbk.empty()) return std::wstring();
    int n = MultiByteToWideChar(kGbk, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(kGbk, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), n);
    return wide;
}

Text WideToGbk(std::wstring_view wide) {
    if (wide.empty()) return Text();
    // Counts bytes, not characters: "A影" measures 3.
    int n = WideCharToMultiByte(kGbk, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, nullptr);
    Text gbk(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(kGbk, 0, wide.data(), static_cast<int>(wide.size()), gbk.data(), n,
                            nullptr, nullptr);
    return gbk;
}

}  // namespace tavelo
