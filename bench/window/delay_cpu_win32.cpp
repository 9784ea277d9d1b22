// CPU cost of DelayWithEvents(1000) on an idle user-interface thread, in a
// process that has loaded the program's windows (no service listening).
// Wine reads process times in 10 ms ticks, so the share is also given over
// all runs together. With a Unix process id (the wineserver's), that
// process's CPU over the same runs is read from /proc as well: under Wine
// every message-queue call is a request to it.
// Usage: delay_cpu [RUNS] [WINESERVER_PID]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/program_main.h"
#include "bench_timing_win32.h"
#include "forms/forms.h"
#include "ui/runtime.h"

using namespace tavelo;
using namespace forms;

namespace {

// Lets what the start left queued (paints, the browser's first navigation)
// pass, so that the wait runs on an idle thread.
// utime + stime of a Unix process in ms, read through Wine's Z: drive; -1
// when it cannot be read.
double UnixProcessCpuMs(const char* pid) {
    std::string path = std::string("Z:\\proc\\") + pid + "\\stat";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    char buffer[1024] = {};
    size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    // The fields after the command name, which is in parentheses.
    const char* p = std::strrchr(buffer, ')');
    if (!p) return -1;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                    &stime) != 2)
        return -1;
    return static_cast<double>(utime + stime) * 10.0;  // USER_HZ is 100 on Linux
}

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
    if (!PrepareProgram(ProgramHandlers(), TAVELO_SERVICE_HOST)) return 1;
    SetExitHook(OnProgramExit);
    if (!LoadWindow(MainWindow::Self, false)) return 1;
    Settle(1500);

    // The counters are checked on a known load first: 200 ms of spinning
    // must read as about 200 ms of CPU.
    double cpu0 = ProcessCpuMs(), wall0 = NowMs();
    while (NowMs() - wall0 < 200) {
    }
    double spinCpu = ProcessCpuMs() - cpu0, spinWall = NowMs() - wall0;

    const char* serverPid = argc > 2 ? argv[2] : nullptr;
    const double serverBefore = serverPid ? UnixProcessCpuMs(serverPid) : -1;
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
    const double serverAfter = serverPid ? UnixProcessCpuMs(serverPid) : -1;
    double wallSum = 0, processSum = 0, threadSum = 0;
    for (int i = 0; i < runs; ++i) {
        wallSum += wall[i];
        processSum += processCpu[i];
        threadSum += threadCpu[i];
    }
    PrintHeader();
    std::printf("%-44s %10.3f ms CPU over %.3f ms wall\n", "check: 200 ms spin", spinCpu, spinWall);
    PrintRow("DelayWithEvents(1000) wall", wall, "ms");
    PrintRow("  process CPU (user+kernel)", processCpu, "ms");
    PrintRow("  UI thread CPU (user+kernel)", threadCpu, "ms");
    PrintRow("  process CPU share of one core", processShare, "%");
    PrintRow("  UI thread CPU share of one core", threadShare, "%");
    std::printf("%-44s %10.3f %%  (%.0f ms CPU in %.0f ms)\n", "all runs: process CPU share",
                100 * processSum / wallSum, processSum, wallSum);
    std::printf("%-44s %10.3f %%  (%.0f ms CPU in %.0f ms)\n", "all runs: UI thread CPU share",
                100 * threadSum / wallSum, threadSum, wallSum);
    if (serverBefore >= 0 && serverAfter >= 0)
        std::printf("%-44s %10.3f %%  (%.0f ms CPU, from /proc)\n",
                    "all runs: wineserver CPU share", 100 * (serverAfter - serverBefore) / wallSum,
                    serverAfter - serverBefore);
    std::fflush(stdout);
    EndProgram(0);
}
