// A small program for the tests of the end: it loads the windows and ends the
// way its argument says, writing where the exit hook ran into a log file.
//   worker LOG   EndProgram(7) from a worker thread while a modal window is open
//   fail   LOG   the failed start: a message box, then exit code -1
//   again  LOG   EndProgram(7), whose exit hook asks for the end twice more:
//                from a worker (9) while it dispatches, then itself (8)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "app/program_main.h"
#include "forms/forms.h"
#include "ui/runtime.h"

using namespace tavelo;

namespace {

const char* g_log = nullptr;

void Note(const char* what) {
    if (FILE* f = std::fopen(g_log, "a")) {
        std::fprintf(f, "%s %lu\n", what, GetCurrentThreadId());
        std::fclose(f);
    }
}

bool g_askAgain = false;

void EndFromWorkerAgain() {
    EndProgram(9);
}

void ExitHook() {
    Note("hook");
    if (!g_askAgain) return;
    std::thread(EndFromWorkerAgain).detach();
    for (int i = 0; i < 25; ++i) {
        PumpWaitingMessages();
        Sleep(20);
    }
    Note("hook goes on");
    EndProgram(8);
}

void EndFromWorker() {
    Sleep(200);
    EndProgram(7);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    g_log = argv[2];
    if (std::strcmp(argv[1], "fail") == 0) FailStart("probe: the start failed");
    if (!PrepareProgram(HandlerTable{}, "127.0.0.1:9")) return 3;
    SetExitHook(ExitHook);
    Note("ui");
    if (!LoadWindow(forms::MainWindow::Self, false)) return 4;
    if (std::strcmp(argv[1], "again") == 0) {
        g_askAgain = true;
        EndProgram(7);
    }
    std::thread(EndFromWorker).detach();
    LoadWindow(forms::UpdateWindow::Self, true);
    Note("modal returned");  // never: the end comes inside the modal loop
    return 5;
}
