#pragma once

#include <string_view>

namespace tavelo {

// True when the own version text sorts before the remote one in plain byte
// order. Not a version-number order: "1.10" is not newer than "1.9".
bool IsNewerVersion(std::string_view own, std::string_view remote);

}  // namespace tavelo
