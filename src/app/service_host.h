// The service the program talks to: a build setting of each program, handed
// over at start (PrepareProgram) and read by the handlers' bindings.
#pragma once

#include <string_view>

#include "text/text.h"

namespace tavelo {

// "host[:port]". Set on the user-interface thread before any other thread
// starts, read-only afterwards.
const Text& ServiceHost();
void SetServiceHost(std::string_view host);

}  // namespace tavelo
