/*
 * Cuts the text between two markers out of a larger text: the markers first get their quotes back,
 * then the end marker is sought only in what follows the start marker.
 */
#include "catalogue/text_between.h"

namespace tavelo {

namespace {

Text WithQuotes(std::string_view marker) {
    if (TextFind(marker, kQuoteStandIn) == -1) return Text(marker);
    return TextReplace(marker, kQuoteStandIn, "\"");
}

int Find(std::string_view text, std::string_view sought, int start, bool caseSensitive) {
    return caseSensitive ? TextFind(text, sought, start) : TextFindNoCase(text, sought, start);
}

}  // namespace

Text TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                 int startPosition, bool caseSensitive) {
    Text start = WithQuotes(startMarker);
    Text end = WithQuotes(endMarker);
    int p = Find(text, start, startPosition, caseSensitive);
    if (p == -1) return Text();
    // A view, not a copy: the link file may be megabytes long.
    std::string_view remainder = text.substr(static_cast<size_t>(p) - 1 + start.size());
    int q = Find(remainder, end, startPosition, caseSensitive);
    if (q == -1) return Text();
    // Positions are 1-based, so q - 1 is the length before the end marker: found at 4, it leaves
    // three bytes.
    return Text(remainder.substr(0, static_cast<size_t>(q) - 1));
}

}  // namespace tavelo
