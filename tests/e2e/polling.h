// Waiting for an effect of the program under test: poll a condition until it
// holds or the time is up, instead of sleeping a fixed time.
#pragma once

#include <windows.h>

// Checks `holds` every 20 ms until it returns true (true) or timeoutMs have
// passed (false; the condition is checked one last time).
template <typename Condition>
bool WaitUntil(Condition holds, DWORD timeoutMs = 10000) {
    const DWORD start = GetTickCount();
    while (!holds()) {
        if (GetTickCount() - start >= timeoutMs) return holds();
        Sleep(20);
    }
    return true;
}
