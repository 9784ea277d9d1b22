// The update window: one download of the new program file, a progress bar,
// and the end of the program after a complete download.
#pragma once

// Starts the update's download (the session is made the first time).
void UpdateWindowCreated();
void ProgressTick();
[[noreturn]] void RemoveSelfAndExit();
// The end of the program: a running download stops, and the session goes.
void ReleaseUpdateSession();
