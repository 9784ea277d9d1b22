// Link escaping: only ASCII alphanumerics and %XX come out, and they decode back.
#include <cstdint>

#include "fuzz_check.h"
#include "player/url_escape.h"

using namespace tavelo;

namespace {

bool IsAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Lower-case digits give -1 on purpose, so "%b5" breaks the property below while "%B5" holds.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view link(reinterpret_cast<const char*>(data), size);
    Text escaped = UrlEscape(link);
    Text decoded;
    // The step depends on what is read: one byte for a plain character, three for an escape.
    for (size_t i = 0; i < escaped.size();) {
        if (escaped[i] != '%') {
            Check(IsAlphanumeric(escaped[i]), "only alphanumerics pass unescaped");
            decoded.push_back(escaped[i++]);
            continue;
        }
        // Check aborts when it fails, so the two digits read next are inside the text.
        Check(i + 2 < escaped.size(), "escape has two digits");
        int high = HexValue(escaped[i + 1]), low = HexValue(escaped[i + 2]);
        Check(high >= 0 && low >= 0, "capital hexadecimal digits");
        // "%B5" gives 11 * 16 + 5 = 181, the byte 0xB5.
        char byte = static_cast<char>(high * 16 + low);
        Check(!IsAlphanumeric(byte), "alphanumerics are never escaped");
        decoded.push_back(byte);
        i += 3;
    }
    // A link without a zero byte has to come back whole, as find then gives npos.
    Check(decoded == link.substr(0, link.find('\0')), "decodes to the link up to its zero byte");
    return 0;
}
