// Keeps the browser's right-button menu away: every window of the browser
// gets a window procedure that swallows the right-button press and release.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

struct SubclassRecord {
    HWND window;
    LONG_PTR previousProcedure;
};

// The hooked windows, oldest first; one record per window handle. Created by
// InitGlobals, released by the exit hook.
using SubclassRegistry = std::vector<SubclassRecord>;
extern SubclassRegistry* subclassRegistry;

void OnBrowserNavigated();
void SubclassWindowTree(HWND window);
std::optional<SubclassRecord> FindSubclassRecord(HWND window);
LRESULT CALLBACK BrowserChildProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
