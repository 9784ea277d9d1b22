#include "net/bytes_to_text.h"

#include <cstdint>

namespace tavelo {

namespace {

constexpr std::size_t kReadSizeWithoutLength = 10240;
constexpr std::size_t kLargestReadSize = 102400;
constexpr std::int64_t kMostRoom = std::int64_t{16} * 1024 * 1024;

// Leading decimal digits after optional blanks and sign, saturated well above
// the largest read size; anything unreadable counts as 0.
std::int64_t DecimalValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // From 2^40 on, further digits are skipped, which keeps value below 1.1e13: neither this
        // step nor the callers' length + 1 can overflow.
        if (value < (std::int64_t{1} << 40)) value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace

Text BytesToText(std::string_view bytes) {
    return TextUpToZero(bytes);
}

std::size_t ReadSizeFor(bool present, std::string_view lengthText) {
    if (!present) return kReadSizeWithoutLength;
    const std::int64_t length = DecimalValue(lengthText);
    if (length <= 0) return kReadSizeWithoutLength;
    // A length of 102399 already reaches the cap; 5000 gives 5001 below.
    if (length + 1 >= static_cast<std::int64_t>(kLargestReadSize)) return kLargestReadSize;
    return static_cast<std::size_t>(length + 1);
}

std::size_t RoomFor(bool present, std::string_view lengthText) {
    if (!present) return 0;
    const std::int64_t length = DecimalValue(lengthText);
    if (length <= 0) return 0;
    return static_cast<std::size_t>(length < kMostRoom ? length : kMostRoom);
}

}  // namespace tavelo
