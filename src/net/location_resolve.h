// Where a redirect points: a Location resolved against the address that was
// asked for, as HTTP clients resolve references.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/redirect_rules.h"

namespace tavelo {

// The absolute address that location names, resolved against the absolute
// address base: absolute, scheme-relative ("//host/path"), absolute-path,
// relative-path and query-only references; dot segments are removed and a
// fragment is dropped; "http://host:port" gets the path "/". Nothing for a
// Location that holds a space or any other control byte (it must never reach
// the wire), for a scheme the rule does not follow to, or for an empty host.
std::optional<std::string> ResolveLocation(std::string_view base, std::string_view location,
                                           const RedirectRule& rule);

}  // namespace tavelo
