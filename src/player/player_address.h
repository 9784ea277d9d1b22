#pragma once

#include <string_view>

#include "text/text.h"

namespace tavelo {

// The player page's address with the escaped link in its fragment:
// "http://" + host + "/index1.php#!u=" + UrlEscape(link).
Text PlayerAddress(std::string_view host, std::string_view link);

}  // namespace tavelo
