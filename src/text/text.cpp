#include "text/text.h"

#include <algorithm>
#include <cstring>

namespace tavelo {

namespace {

bool IsLeadByte(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Next character boundary after the one at pos.
size_t NextBoundary(std::string_view text, size_t pos) {
    return (IsLeadByte(text[pos]) && pos + 1 < text.size()) ? pos + 2 : pos + 1;
}

// The first character boundary at or after pos, walking from boundary `from`.
size_t BoundaryAtOrAfter(std::string_view text, size_t from, size_t pos) {
    // A byte below 0x80 always ends a character, so the walk may start right
    // after the last such byte before pos instead of at `from`.
    if (pos <= text.size()) {
        size_t p = pos;
        while (p > from && IsLeadByte(text[p - 1])) --p;
        from = p;
    }
    while (from < pos && from < text.size()) from = NextBoundary(text, from);
    return from;
}

// 0-based offset of the first occurrence of sought at or after from, or npos.
size_t SearchBytes(std::string_view text, std::string_view sought, size_t from) {
    const size_t m = sought.size();
    if (from > text.size() || text.size() - from < 1024 || m < 4) return text.find(sought, from);
    // Horspool: GBK texts repeat the same lead bytes again and again, so a
    // scan that stops at every byte like the first one stops very often;
    // this one moves on by up to the sought text's length.
    size_t skip[256];
    for (size_t& step : skip) step = m;
    for (size_t i = 0; i + 1 < m; ++i) skip[static_cast<unsigned char>(sought[i])] = m - 1 - i;
    const char last = sought[m - 1];
    for (size_t pos = from; pos + m <= text.size();) {
        const char c = text[pos + m - 1];
        if (c == last && std::memcmp(text.data() + pos, sought.data(), m - 1) == 0) return pos;
        pos += skip[static_cast<unsigned char>(c)];
    }
    return std::string_view::npos;
}

// 0-based offset of the first occurrence of sought that starts on a character
// boundary at or after `cursor` (itself a boundary), or npos. sought is not empty.
size_t FindAligned(std::string_view text, std::string_view sought, size_t cursor) {
    while (cursor + sought.size() <= text.size()) {
        size_t candidate = SearchBytes(text, sought, cursor);
        if (candidate == std::string_view::npos) return candidate;
        cursor = BoundaryAtOrAfter(text, cursor, candidate);
        if (cursor == candidate) return candidate;
    }
    return std::string_view::npos;
}

int FindImpl(std::string_view text, std::string_view sought, int start) {
    size_t from = start > 1 ? static_cast<size_t>(start) - 1 : 0;
    if (from >= text.size()) return -1;
    size_t cursor = BoundaryAtOrAfter(text, 0, from);
    if (sought.empty()) return cursor < text.size() ? static_cast<int>(cursor) + 1 : -1;
    size_t found = FindAligned(text, sought, cursor);
    return found == std::string_view::npos ? -1 : static_cast<int>(found) + 1;
}

Text Folded(std::string_view text) {
    Text out(text);
    std::transform(out.begin(), out.end(), out.begin(), FoldAscii);
    return out;
}

}  // namespace

Text TextUpToZero(std::string_view bytes) {
    return Text(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
}

int TextCompare(std::string_view a, std::string_view b) {
    size_t common = std::min(a.size(), b.size());
    int order = common ? std::memcmp(a.data(), b.data(), common) : 0;
    if (order != 0) return order < 0 ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int TextFind(std::string_view text, std::string_view sought, int start) {
    return FindImpl(text, sought, start);
}

int TextFindNoCase(std::string_view text, std::string_view sought, int start) {
    // Without ASCII letters in the sought text, folding changes no match.
    if (std::none_of(sought.begin(), sought.end(), IsAsciiLetter))
        return FindImpl(text, sought, start);
    // Folding changes no byte at or above 0x80, so the boundaries stay the same.
    return FindImpl(Folded(text), Folded(sought), start);
}

Text TextReplace(std::string_view text, std::string_view sought, std::string_view replacement) {
    if (sought.empty()) return Text(text);
    Text out;
    out.reserve(text.size());
    size_t cursor = 0;
    for (;;) {
        size_t found = FindAligned(text, sought, cursor);
        if (found == std::string_view::npos) break;
        out.append(text.substr(cursor, found - cursor)).append(replacement);
        cursor = found + sought.size();
    }
    out.append(text.substr(std::min(cursor, text.size())));
    return out;
}

std::vector<Text> TextSplit(std::string_view text, std::string_view separator) {
    std::vector<Text> pieces;
    if (text.empty()) return pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    size_t cursor = 0;
    for (;;) {
        size_t found = FindAligned(text, separator, cursor);
        if (found == std::string_view::npos) break;
        pieces.emplace_back(text.substr(cursor, found - cursor));
        cursor = found + separator.size();
    }
    if (cursor < text.size()) pieces.emplace_back(text.substr(cursor));
    return pieces;
}

Text TextLeft(std::string_view text, int n) {
    if (n <= 0) return Text();
    return Text(text.substr(0, std::min(static_cast<size_t>(n), text.size())));
}

Text TextRight(std::string_view text, int n) {
    if (n <= 0) return Text();
    size_t count = std::min(static_cast<size_t>(n), text.size());
    return Text(text.substr(text.size() - count));
}

}  // namespace tavelo
