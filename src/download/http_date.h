// HTTP dates (Date, Retry-After): the fixed form "Sun, 06 Nov 1994 08:49:37
// GMT" and the two older forms servers still send, as seconds since 1970.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavelo::engine {

std::optional<int64_t> ParseHttpDate(std::string_view text);

}  // namespace tavelo::engine
