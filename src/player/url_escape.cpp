#include "player/url_escape.h"

namespace tavelo {

namespace {

bool IsKept(unsigned char v) {
    return (v >= '0' && v <= '9') || (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z');
}

}  // namespace

Text UrlEscape(std::string_view link) {
    static const char kHex[] = "0123456789ABCDEF";
    // Without a zero byte find gives npos, and substr keeps the whole link.
    std::string_view bytes = link.substr(0, link.find('\0'));
    Text out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        // Unsigned, as a negative char would index outside kHex.
        unsigned char v = static_cast<unsigned char>(c);
        if (IsKept(v)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            // High half first: 0xB5 becomes %B5.
            out.push_back(kHex[v >> 4]);
            out.push_back(kHex[v & 0x0F]);
        }
    }
    return out;
}

}  // namespace tavelo
