// The portable half of the remote text fetch: what becomes of the received
// bytes, and how much is asked for per read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/text.h"

namespace tavelo {

// Received bytes, as many as arrived; no terminating zero.
using Bytes = std::string;

// The bytes up to the first zero byte, unconverted.
Text BytesToText(std::string_view bytes);

// Read size for a reply: Content-Length + 1 when the length is there and
// above 0, at most 102400; 10240 otherwise. present says whether the reply
// carried the header; lengthText is its value, read as a decimal number.
std::size_t ReadSizeFor(bool present, std::string_view lengthText);

// The room to set aside for a body before it comes: the announced length,
// but at most 16 MiB, since a length is only a claim; 0 without one.
std::size_t RoomFor(bool present, std::string_view lengthText);

}  // namespace tavelo
