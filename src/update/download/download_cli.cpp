// tavelo-download URL FILE [--connections N] [--limit BYTES_PER_SECOND]:
// fetches one file with the engine; exit code 0 only after a complete
// download. SIGINT and SIGTERM stop the task, which deletes the file.
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "update/download/download.h"
#include "update/download/task_settings.h"

namespace {

std::mutex endMutex;
std::condition_variable endSignal;
bool ended = false;
bool succeeded = false;
int32_t endValue = 0;
std::string savedAs;
int stoppedBy = 0;  // the signal that stopped the task, if any
// Wakes the signal watcher once the task has ended.
constexpr int kTaskEndedSignal = SIGUSR1;

int32_t OnEvent(int32_t event, intptr_t a, int32_t value, intptr_t extra, intptr_t task) {
    (void)a;
    if (event == static_cast<int32_t>(DownloadEvent::kTotalSize)) {
        std::lock_guard lock(endMutex);
        savedAs = FromEventReference<const char>(extra);
    } else if (event == static_cast<int32_t>(DownloadEvent::kTaskEnded)) {
        std::lock_guard lock(endMutex);
        ended = true;
        succeeded = TaskSucceeded(task);
        endValue = value;
        endSignal.notify_all();
    }
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: tavelo-download URL FILE [--connections N] [--limit BYTES_PER_SECOND]\n");
    return 2;
}

bool ParseNumber(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

// Waits for SIGINT or SIGTERM (blocked in every thread) and stops the task;
// its end then comes through kTaskEnded as for any stopped task. Returns
// once the task has ended.
void StopOnSignal(Download* download, sigset_t signals) {
    for (;;) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) return;
        {
            std::lock_guard lock(endMutex);
            if (ended) return;
            if (signal == kTaskEndedSignal) continue;  // not from the task (another process)
            stoppedBy = signal;
        }
        download->Release();
        return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) return Usage();
    long connections = 1;
    long limit = 0;
    for (int i = 3; i < argc; i += 2) {
        if (std::strcmp(argv[i], "--connections") == 0) {
            if (!ParseNumber(argv[i + 1], 1, 64, connections)) return Usage();
        } else if (std::strcmp(argv[i], "--limit") == 0) {
            if (!ParseNumber(argv[i + 1], 0, INT32_MAX, limit)) return Usage();
        } else {
            return Usage();
        }
    }
    TaskSettings settings;
    SetTaskDefaults(settings);
    settings.address = argv[1];
    settings.localPath = argv[2];
    settings.numbers.mode = kModeDownload;
    settings.numbers.connections = static_cast<int32_t>(connections);
    settings.numbers.speedLimit = static_cast<int32_t>(limit);
    settings.numbers.eventCallback = OnEvent;

    // Blocked before any thread starts, so only the waiting thread takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, kTaskEndedSignal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Download download;
    if (!download.AddTask(settings.View())) {
        std::fprintf(stderr,
                     "tavelo-download: cannot start: unsupported address or path too long\n");
        return 1;
    }
    std::thread watcher(StopOnSignal, &download, signals);
    {
        std::unique_lock lock(endMutex);
        endSignal.wait(lock, [] { return ended; });
    }
    // The watcher sees that the task has ended and returns.
    pthread_kill(watcher.native_handle(), kTaskEndedSignal);
    watcher.join();
    std::lock_guard lock(endMutex);
    if (stoppedBy != 0) {
        std::fprintf(stderr, "tavelo-download: stopped by signal %d; no file kept\n", stoppedBy);
        return 128 + stoppedBy;
    }
    if (!succeeded) {
        std::fprintf(stderr,
                     "tavelo-download: download failed (%ld bytes announced); no file kept\n",
                     static_cast<long>(endValue));
        return 1;
    }
    std::printf("%s: %ld bytes\n", savedAs.c_str(), static_cast<long>(endValue));
    return 0;
}
