// Start-up, phase by phase, in-process: the program's own start sequence
// (PrepareProgram, the exit hook, LoadWindow of MainWindow) with the created
// handlers of both windows timed from inside. One start per process, so run
// it several times; each run prints "phase<TAB>ms" lines.
#include <windows.h>

#include <cstdio>

#include "app/program_main.h"
#include "app/service_host.h"
#include "bench_timing_win32.h"
#include "forms/forms.h"
#include "ui/runtime.h"
#include "update/version_check.h"

using namespace tavelo;
using namespace forms;

namespace {

double gStart = 0;
double gMainCreatedBegin = 0, gVersionChecked = 0, gListCreatedBegin = 0, gListCreatedEnd = 0,
       gListLoaded = 0, gMainCreatedEnd = 0;
HandlerRoutine gListWindowCreated = nullptr;

// The steps of MainWindowCreated, each followed by a time mark.
void TimedMainWindowCreated(const EventArgs&) {
    gMainCreatedBegin = NowMs();
    CheckForUpdate(ServiceHost());
    gVersionChecked = NowMs();
    DeleteFileW(L"gx.tmp");
    LoadWindow(ListWindow::Self, false);
    gListLoaded = NowMs();
    SetLeft(MainWindow::Self, GetSystemMetrics(SM_CXSCREEN) - GetWidth(MainWindow::Self) - 20);
    gMainCreatedEnd = NowMs();
}

void TimedListWindowCreated(const EventArgs& args) {
    gListCreatedBegin = NowMs();
    gListWindowCreated(args);
    gListCreatedEnd = NowMs();
}

// Milliseconds from the creation of this process to now, by the system's clock.
double SinceProcessCreation() {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimePreciseAsFileTime(&now);
    return FileTimeMs(now) - FileTimeMs(created);
}

void Mark(const char* phase, double ms) {
    std::printf("%s\t%.3f\n", phase, ms);
}

}  // namespace

int main() {
    const double sinceCreation = SinceProcessCreation();
    gStart = NowMs();
    HandlerTable handlers = ProgramHandlers();
    gListWindowCreated = handlers[static_cast<size_t>(HandlerId::ListWindowCreated)];
    handlers[static_cast<size_t>(HandlerId::MainWindowCreated)] = TimedMainWindowCreated;
    handlers[static_cast<size_t>(HandlerId::ListWindowCreated)] = TimedListWindowCreated;

    if (!PrepareProgram(handlers, TAVELO_SERVICE_HOST)) return 1;
    const double prepared = NowMs();
    SetExitHook(OnProgramExit);
    if (!LoadWindow(MainWindow::Self, false)) return 1;
    const double loaded = NowMs();
    const bool visible = IsWindowVisible(WindowHandle(MainWindow::Self));

    Mark("process creation to main", sinceCreation);
    Mark("PrepareProgram", prepared - gStart);
    Mark("LoadWindow(MainWindow) total", loaded - prepared);
    Mark("  MainWindow and its controls", gMainCreatedBegin - prepared);
    Mark("  version check (fetch /gx.txt)", gVersionChecked - gMainCreatedBegin);
    Mark("  ListWindow and its controls", gListCreatedBegin - gVersionChecked);
    Mark("  LoadCatalogue (3 fetches + tree)", gListCreatedEnd - gListCreatedBegin);
    Mark("  ListWindow shown", gListLoaded - gListCreatedEnd);
    Mark("  MainWindow placed (docking)", gMainCreatedEnd - gListLoaded);
    Mark("  moved/sized events, shown", loaded - gMainCreatedEnd);
    Mark("main to MainWindow visible", loaded - gStart);
    Mark("creation to MainWindow visible", sinceCreation + (loaded - gStart));
    std::fflush(stdout);
    if (!visible) {
        std::fprintf(stderr, "MainWindow is not visible after LoadWindow\n");
        return 1;
    }
    EndProgram(0);
}
