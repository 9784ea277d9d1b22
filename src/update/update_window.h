// The update window: one download of the new program file, a progress bar,
// and the end of the program after a complete download.
#pragma once

#include <string_view>

namespace tavelo {

// Starts the update's download from the service at serviceHost (the session
// is made the first time).
void UpdateWindowCreated(std::string_view serviceHost);
void ProgressTick();
[[noreturn]] void RemoveSelfAndExit();
// The end of the program: a running download stops, and the session goes.
void ReleaseUpdateSession();

}  // namespace tavelo
