#pragma once

#include <string_view>

#include "text/text.h"

namespace tavelo {

// Keeps the 62 ASCII digits and letters; every other byte becomes %XX with
// capital hexadecimal digits. Works on bytes: each byte of a GBK character is
// judged on its own.
Text UrlEscape(std::string_view link);

}  // namespace tavelo
