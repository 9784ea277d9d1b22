/*
 * Hands a still scene to an outside script through two files: "ready" carries the rectangle, and
 * "taken" ends the wait.
 */
#include "screenshot_scene.h"

#include <cstdio>
#include <cstdlib>

#include "control_finder.h"
#include "polling.h"

const char* SceneFolder() {
    return std::getenv("TAVELO_SCENE_DIR");
}

bool HoldSceneForScreenshot(const RunningProgram& program, const char* folder) {
    RECT m = ScreenRectOf(program.Main()), l = ScreenRectOf(program.List());
    const std::wstring dir = WinePath(folder);
    if (FILE* f = _wfopen((dir + L"\\ready").c_str(), L"w")) {
        // Width x height + left + top, from ListWindow's left to MainWindow's right: 100 to 940
        // and 50 to 500 give 840x450+100+50.
        std::fprintf(f, "%ldx%ld+%ld+%ld\n", m.right - l.left, m.bottom - m.top, l.left, m.top);
        std::fclose(f);
    }
    const std::wstring taken = dir + L"\\taken";
    return WaitUntil([&] { return GetFileAttributesW(taken.c_str()) != INVALID_FILE_ATTRIBUTES; },
                     60000);
}
