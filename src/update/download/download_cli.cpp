// tavelo-download URL FILE [--connections N]: fetches one file with the
// engine; exit code 0 only after a complete download.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "update/download/download.h"
#include "update/download/task_settings.h"

namespace {

std::mutex endMutex;
std::condition_variable endSignal;
bool ended = false;
bool succeeded = false;
int32_t endValue = 0;
std::string savedAs;

int32_t OnEvent(int32_t event, intptr_t a, int32_t value, intptr_t extra, intptr_t task) {
    (void)a;
    if (event == 3) {
        std::lock_guard lock(endMutex);
        savedAs = reinterpret_cast<const char*>(extra);
    } else if (event == 4) {
        std::lock_guard lock(endMutex);
        ended = true;
        succeeded = TaskSucceeded(task);
        endValue = value;
        endSignal.notify_all();
    }
    return 0;
}

int Usage() {
    std::fprintf(stderr, "usage: tavelo-download URL FILE [--connections N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) return Usage();
    int connections = 1;
    if (argc == 5) {
        if (std::strcmp(argv[3], "--connections") != 0) return Usage();
        char* end = nullptr;
        const long n = std::strtol(argv[4], &end, 10);
        if (*end != '\0' || n < 1 || n > 64) return Usage();
        connections = static_cast<int>(n);
    }
    TaskSettings settings;
    SetTaskDefaults(settings);
    settings.address = argv[1];
    settings.localPath = argv[2];
    settings.numbers.mode = kModeDownload;
    settings.numbers.connections = connections;
    settings.numbers.eventCallback = OnEvent;

    Download download;
    if (!download.AddTask(settings.View())) {
        std::fprintf(stderr,
                     "tavelo-download: cannot start: unsupported address or path too long\n");
        return 1;
    }
    std::unique_lock lock(endMutex);
    endSignal.wait(lock, [] { return ended; });
    if (!succeeded) {
        std::fprintf(stderr,
                     "tavelo-download: download failed (%ld bytes announced); no file kept\n",
                     static_cast<long>(endValue));
        return 1;
    }
    std::printf("%s: %ld bytes\n", savedAs.c_str(), static_cast<long>(endValue));
    return 0;
}
