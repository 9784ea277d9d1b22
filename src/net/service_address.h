// The addresses of the service: every remote address of the program is
// "http://" + the service's host + a path.
#pragma once

#include <string_view>

#include "text/text.h"

namespace tavelo {

// serviceHost is "host[:port]"; path begins with "/".
Text ServiceAddress(std::string_view serviceHost, std::string_view path);

}  // namespace tavelo
