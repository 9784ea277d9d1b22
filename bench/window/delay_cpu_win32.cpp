// CPU cost of DelayWithEvents(1000) on an idle user-interface thread, in a
// process that has loaded the program's windows (no service listening).
// Usage: delay_cpu [RUNS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/globals.h"
#include "app/program_main.h"
#include "bench_timing_win32.h"
#include "player/play_action.h"
#include "ui/runtime.h"

using namespace forms;

namespace {

// Lets what the start left queued (paints, the browser's first navigation)
// pass, so that the wait runs on an idle thread.
void Settle(int ms) {
    double end = NowMs() + ms;
    while (NowMs() < end) {
        PumpWaitingMessages();
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    if (runs < 1) runs = 1;
    if (!PrepareRuntime(ProgramHandlers())) return 1;
    InitGlobals();
    SetExitHook(OnProgramExit);
    if (!LoadWindow(WindowId::Main, false)) return 1;
    Settle(1500);

    // The counters are checked on a known load first: 200 ms of spinning
    // must read as about 200 ms of CPU.
    double cpu0 = ProcessCpuMs(), wall0 = NowMs();
    while (NowMs() - wall0 < 200) {
    }
    double spinCpu = ProcessCpuMs() - cpu0, spinWall = NowMs() - wall0;

    std::vector<double> wall, processCpu, threadCpu, processShare, threadShare;
    for (int i = 0; i < runs; ++i) {
        double p0 = ProcessCpuMs(), t0 = ThreadCpuMs(), w0 = NowMs();
        DelayWithEvents(1000);
        double w = NowMs() - w0, p = ProcessCpuMs() - p0, t = ThreadCpuMs() - t0;
        wall.push_back(w);
        processCpu.push_back(p);
        threadCpu.push_back(t);
        processShare.push_back(100 * p / w);
        threadShare.push_back(100 * t / w);
    }
    PrintHeader();
    std::printf("%-44s %10.3f ms CPU over %.3f ms wall\n", "check: 200 ms spin", spinCpu, spinWall);
    PrintRow("DelayWithEvents(1000) wall", wall, "ms");
    PrintRow("  process CPU (user+kernel)", processCpu, "ms");
    PrintRow("  UI thread CPU (user+kernel)", threadCpu, "ms");
    PrintRow("  process CPU share of one core", processShare, "%");
    PrintRow("  UI thread CPU share of one core", threadShare, "%");
    std::fflush(stdout);
    EndProgram(0);
}
