// Keeps the browser's right-button menu away: every window of the browser
// gets a window procedure that swallows the right-button press and release.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

namespace tavelo {

struct SubclassRecord {
    HWND window;
    WNDPROC previousProcedure;
};

// Hooks window and every window below it that has no record yet. The records
// live for the process, one per living hooked window: a record goes when its
// window is destroyed, and the replaced procedures are never put back.
void SubclassWindowTree(HWND window);
std::optional<SubclassRecord> FindSubclassRecord(HWND window);
// The records, oldest first.
std::vector<SubclassRecord> SubclassRecords();
LRESULT CALLBACK BrowserChildProc(HWND window, UINT message, WPARAM wp, LPARAM lp);

}  // namespace tavelo
