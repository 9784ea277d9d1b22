// Keeps the browser's right-button menu away: every window of the browser
// gets a window procedure that swallows the right-button press and release.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

struct SubclassRecord {
    HWND window;
    WNDPROC previousProcedure;
};

// The hooked windows, oldest first; one record per living window: a record
// goes when its window is destroyed. Created by InitGlobals, released by the
// exit hook; while there is none, nothing is hooked and a hooked window gets
// the system's handling.
using SubclassRegistry = std::vector<SubclassRecord>;
extern SubclassRegistry* subclassRegistry;

// Hooks window and every window below it that has no record yet.
void SubclassWindowTree(HWND window);
std::optional<SubclassRecord> FindSubclassRecord(HWND window);
LRESULT CALLBACK BrowserChildProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
