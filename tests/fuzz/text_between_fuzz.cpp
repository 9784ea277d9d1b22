// The link lookup: whatever it returns stands between the two markers.
#include <cstdint>

#include "catalogue/text_between.h"
#include "fuzz_check.h"

using namespace tavelo;

namespace {

Text Folded(std::string_view text) {
    Text out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // A flag byte (case rule, start position), then start marker, end marker and
    // text separated by zero bytes.
    bool caseSensitive = (data[0] & 0x80) != 0;
    int startPosition = static_cast<int>(data[0] & 0x0F) - 2;
    std::vector<std::string_view> parts = ZeroSeparatedParts(data + 1, size - 1, 3);
    std::string_view startMarker = parts[0], endMarker = parts[1], text = parts[2];

    Text link = TextBetween(text, startMarker, endMarker, startPosition, caseSensitive);
    if (link.empty()) return 0;

    Check(link.size() < text.size(), "the link is part of the text");
    Text start = TextReplace(startMarker, kQuoteStandIn, "\"");
    Text end = TextReplace(endMarker, kQuoteStandIn, "\"");
    Text record = start + link + end;
    if (caseSensitive) {
        Check(text.find(record) != std::string_view::npos, "markers around the link");
    } else {
        Check(Folded(text).find(Folded(record)) != Text::npos, "markers around the link");
    }
    return 0;
}
