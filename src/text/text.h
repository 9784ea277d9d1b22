// Byte-text rules shared by every subsystem.
//
// A text is a byte string in GBK. Positions are 1-based and count bytes. A byte
// of 0x80 or above starts a two-byte character: find, replace and split step
// over such pairs, so a match always begins on a character boundary.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavelo {

using Text = std::string;

// The text up to its first zero byte.
Text TextUpToZero(std::string_view bytes);

// Byte order with bytes taken as unsigned values; a prefix sorts first.
// Returns a negative number, 0 or a positive number.
int TextCompare(std::string_view a, std::string_view b);

// 1-based position of the first occurrence of sought at or after start (0 and 1
// mean the beginning), or -1. An empty sought text is found at the start
// position of a non-empty text and nowhere in an empty one.
int TextFind(std::string_view text, std::string_view sought, int start = 1);

// As TextFind, folding the bytes A to Z onto a to z and nothing else.
int TextFindNoCase(std::string_view text, std::string_view sought, int start = 1);

// Every occurrence of sought, left to right, without overlaps, case-sensitive.
Text TextReplace(std::string_view text, std::string_view sought, std::string_view replacement);

// Pieces between separators. A leading separator gives an empty first piece,
// adjacent separators an empty piece between them, a trailing separator adds no
// piece, and the empty text gives no pieces.
std::vector<Text> TextSplit(std::string_view text, std::string_view separator);

// The first or last n bytes; n <= 0 gives the empty text, n >= length the whole.
Text TextLeft(std::string_view text, int n);
Text TextRight(std::string_view text, int n);

}  // namespace tavelo
