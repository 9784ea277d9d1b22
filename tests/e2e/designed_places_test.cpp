// Every window and control where its table puts it, in pixels, read from
// outside. Run also in a Wine environment at 144 DPI: the program is not
// DPI-aware, so its places stay those of the tables.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "control_finder.h"
#include "loopback_program_test.h"

namespace {

// The screen's DPI the test expects (TAVELO_EXPECT_DPI), 96 by default.
int ExpectedDpi() {
    const char* dpi = std::getenv("TAVELO_EXPECT_DPI");
    return dpi && *dpi ? std::atoi(dpi) : 96;
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

Place PlaceOf(const ControlDef& c) {
    return {c.left, c.top, c.width, c.height};
}

void ExpectDesignedPlaces(HWND window, const WindowDef& def) {
    SCOPED_TRACE(def.name);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(window, &r));
    EXPECT_EQ(r.right - r.left, def.width);
    EXPECT_EQ(r.bottom - r.top, def.height);
    for (const ControlDef& c : def.controls) {
        if (c.kind == ControlKind::Timer) continue;  // no window
        HWND parent = window;
        if (c.parent) {
            parent = FindChildAt(window, DesignedPlace(def, c.parent));
            ASSERT_NE(parent, nullptr) << "no container " << c.parent << " of " << c.name;
        }
        EXPECT_NE(FindChildAt(parent, PlaceOf(c)), nullptr)
            << c.name << " is not at " << c.left << "," << c.top << " " << c.width << "x"
            << c.height;
    }
}

using DesignedPlacesTest = LoopbackProgramTest;

TEST_F(DesignedPlacesTest, WindowsAndEveryControlKeepTheirDesignedPlaces) {
    ASSERT_EQ(ScreenDpi(), ExpectedDpi()) << "the Wine environment has another DPI";
    StartProgram();
    ExpectDesignedPlaces(program_.Main(), main_window::kWindow);
    ExpectDesignedPlaces(program_.List(), list_window::kWindow);
}

}  // namespace
