// Helpers shared by the fuzz targets.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

// A broken property stops the run like a crash, so libFuzzer keeps the input.
inline void Check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

// The input cut into at most `count` parts at zero bytes; the last part keeps
// any further zero bytes.
inline std::vector<std::string_view> ZeroSeparatedParts(const uint8_t* data, size_t size,
                                                        size_t count) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        size_t zero = rest.find('\0');
        if (zero == std::string_view::npos) break;
        parts.push_back(rest.substr(0, zero));
        rest.remove_prefix(zero + 1);
    }
    parts.push_back(rest);
    parts.resize(count);
    return parts;
}

// Character boundaries: a byte of 0x80 or above starts a pair.
inline std::vector<bool> CharacterStarts(std::string_view text) {
    std::vector<bool> starts(text.size() + 1, false);
    for (size_t pos = 0; pos < text.size();) {
        starts[pos] = true;
        pos += (static_cast<unsigned char>(text[pos]) >= 0x80 && pos + 1 < text.size()) ? 2 : 1;
    }
    return starts;
}
