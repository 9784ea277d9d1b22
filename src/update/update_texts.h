// Texts of the update task.
#pragma once

#include <string_view>

#include "text/text.h"

namespace tavelo {

// Without leading and trailing blanks: ASCII spaces and the full-width space
// (GBK A1 A1), matched on character boundaries.
Text TrimBlanks(std::string_view text);

// "http://" + host + "/Tavelo.exe", trimmed.
Text UpdateAddress(std::string_view host);

// Where the update file goes: programDirectory + "\Tavelo1月22最新.exe".
Text UpdateLocalPath(std::string_view programDirectory);

}  // namespace tavelo
