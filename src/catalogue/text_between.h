// The link lookup in the link file: the text between a name and an end marker.
#pragma once

#include <string_view>

#include "text/text.h"

namespace tavelo {

// Stands for a double quote inside a catalogue name.
inline constexpr std::string_view kQuoteStandIn = "#\xD2\xFD\xBA\xC5";  // "#引号" in GBK

// The text after the first occurrence of startMarker, up to the first
// occurrence of endMarker after it; "#引号" in either marker stands for a double
// quote. Both searches begin at startPosition (1-based; 0 and 1 mean the
// beginning) of the text they look at and ignore ASCII case unless
// caseSensitive. The empty text when either marker is not found.
Text TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                 int startPosition, bool caseSensitive);

}  // namespace tavelo
