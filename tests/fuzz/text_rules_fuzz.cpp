// The byte-text rules: find, replace, split, compare, left and right parts.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "text/text.h"

using namespace tavelo;

namespace {

// Folds ASCII letters only. MatchesAt applies it byte by byte, so the second byte of a pair is
// folded as well when it lies in A to Z.
char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool MatchesAt(std::string_view text, std::string_view sought, size_t at, bool ignoreCase) {
    // Keeps the reads below in range; an empty sought passes here and matches at once.
    if (at + sought.size() > text.size()) return false;
    for (size_t i = 0; i < sought.size(); ++i) {
        char a = text[at + i], b = sought[i];
        if (ignoreCase ? Fold(a) != Fold(b) : a != b) return false;
    }
    return true;
}

// The first boundary at or after `from` where sought matches, by plain scanning.
int SlowFind(std::string_view text, std::string_view sought, int start, bool ignoreCase) {
    // start counts from 1, and anything below 1 means the beginning: 3 scans from index 2, and a
    // match there is returned as 3 again.
    size_t from = start > 1 ? static_cast<size_t>(start) - 1 : 0;
    std::vector<bool> starts = CharacterStarts(text);
    // An empty text never enters the loop, so it gives -1 even for an empty sought.
    for (size_t at = from; at < text.size(); ++at) {
        // A match inside a pair does not count: in the bytes B5 41, "A" at index 1 is passed over.
        if (starts[at] && MatchesAt(text, sought, at, ignoreCase)) return static_cast<int>(at) + 1;
    }
    return -1;
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The remainder keeps the sign of the byte, so start runs from -7 to 7.
    int start = static_cast<int8_t>(data[0]) % 8;
    std::vector<std::string_view> parts = ZeroSeparatedParts(data + 1, size - 1, 2);
    // sought comes first because the last part keeps its zero bytes: text may hold them, sought
    // cannot.
    std::string_view text = parts[1], sought = parts[0];

    Check(TextFind(text, sought, start) == SlowFind(text, sought, start, false), "TextFind");
    Check(TextFindNoCase(text, sought, start) == SlowFind(text, sought, start, true),
          "TextFindNoCase");

    Check(TextReplace(text, sought, sought) == text, "replacing a text by itself changes nothing");
    Text removed = TextReplace(text, sought, "");
    Check(removed.size() <= text.size(), "removing never lengthens");

    std::vector<Text> pieces = TextSplit(text, sought);
    Check(text.empty() == pieces.empty(), "only the empty text has no pieces");
    if (!sought.empty() && !pieces.empty()) {
        Text joined = pieces[0];
        for (size_t i = 1; i < pieces.size(); ++i) joined.append(sought).append(pieces[i]);
        // The second form accepts a split without the empty piece after a closing separator:
        // "a,b," as "a" and "b" joins to "a,b", one "," short.
        Check(joined == text || joined + Text(sought) == text, "pieces join back to the text");
    }

    Check(Sign(TextCompare(text, sought)) == -Sign(TextCompare(sought, text)), "antisymmetric");
    Check(Sign(TextCompare(text, sought)) == Sign(text.compare(sought)), "unsigned byte order");
    Check(TextCompare(text, text) == 0, "a text equals itself");

    // Reaches counts below zero and past the end: start -1 with a sought of 2 bytes gives -35, so
    // both parts must be empty.
    int n = start * 37 + static_cast<int>(sought.size());
    size_t expected = static_cast<size_t>(std::clamp(n, 0, static_cast<int>(text.size())));
    Check(TextLeft(text, n) == text.substr(0, expected), "TextLeft");
    Check(TextRight(text, n) == text.substr(text.size() - expected), "TextRight");
    Check(TextUpToZero(text).find('\0') == std::string::npos, "TextUpToZero");
    return 0;
}
