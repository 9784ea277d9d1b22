// The whole program in the test process: the real handlers, the exit hook's
// release after each test, and a loopback server standing in for the service at the host this test
// executable was built for.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "../support/loopback_port_win32.h"
#include "../support/loopback_server_win32.h"
#include "app/program_main.h"
#include "base/encoding_win32.h"
#include "forms/forms.h"
#include "ui/runtime.h"

using namespace tavelo;

// The loopback port of the test service: free when the test process starts,
// one per process, so that test processes of other checkouts never meet it.
inline const uint16_t kTestServicePort = UnusedLoopbackPort();
inline const Text kTestServiceHost = "127.0.0.1:" + std::to_string(kTestServicePort);

// An address on the test service, as the program builds its addresses.
inline Text TestServiceAddress(std::string_view path) {
    return "http://" + kTestServiceHost + Text(path);
}

// Dispatches what arrives for about ms milliseconds.
inline void PumpFor(int ms) {
    DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    do {
        PumpWaitingMessages();
        Sleep(5);
    } while (static_cast<int32_t>(GetTickCount() - end) < 0);
}

inline bool FileExists(const Text& path) {
    return GetFileAttributesW(GbkToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline void CloseProgramWindows() {
    for (WindowRef id :
         {forms::UpdateWindow::Self, forms::ListWindow::Self, forms::MainWindow::Self})
        if (HWND h = WindowHandle(ControlRef(id))) DestroyWindow(h);
    PumpFor(20);
}

// Clicks a control the way the mouse does, at the middle of its client area.
inline void ClickControl(HWND control) {
    RECT rc;
    GetClientRect(control, &rc);
    LPARAM at = MAKELPARAM(rc.right / 2, rc.bottom / 2);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
}

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(PrepareProgram(ProgramHandlers(), kTestServiceHost)); }
    void TearDown() override {
        CloseProgramWindows();
        // What the run held goes, as at the program's end: a download a test
        // started stops and says nothing.
        OnProgramExit();
        server.Stop();
    }
    void StartService() { ASSERT_TRUE(server.Start(kTestServicePort)); }

    LoopbackServer server;
};
