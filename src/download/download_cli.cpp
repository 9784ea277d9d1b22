// tavelo-download URL FILE [--connections N] [--limit BYTES_PER_SECOND]
// [--verbose]: fetches one file with the engine; exit code 0 only after a
// complete download, otherwise a line that says why. --verbose writes the
// engine's log (requests, retries, failures) to standard error. SIGINT and SIGTERM stop the task,
// which deletes the file; the process ends within a second whatever the
// engine's threads are blocked in.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "base/log.h"
#include "net/address.h"
#include "download/auto_rename.h"
#include "download/download.h"
#include "download/mapped_file.h"

namespace {

// From the signal to the end of the process at the latest.
constexpr auto kStopLimit = std::chrono::milliseconds(800);
// Wakes the signal watcher once the task has ended.
constexpr int kTaskEndedSignal = SIGUSR1;

// The task's end as the command line waits for it.
class EndListener final : public DownloadListener {
  public:
    void OnTotalSize(int64_t, const std::string& localPath) override {
        std::lock_guard lock(mutex);
        savedAs = localPath;
    }
    void OnTaskEnded(const TaskEnd& end) override {
        std::lock_guard lock(mutex);
        ended = true;
        succeeded = end.succeeded;
        bytes = end.bytes;
        failure = end.failure;
        savedAs = end.localPath;
        signal.notify_all();
    }

    std::mutex mutex;
    std::condition_variable signal;
    bool ended = false;
    bool succeeded = false;
    int64_t bytes = 0;
    TaskFailure failure;
    std::string savedAs;  // the path in use
    int stoppedBy = 0;    // the signal that stopped the task, if any
};

int Usage() {
    std::fprintf(stderr,
                 "usage: tavelo-download URL FILE [--connections N] [--limit BYTES_PER_SECOND] "
                 "[--verbose]\n");
    return 2;
}

bool ParseNumber(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

// Waits for SIGINT or SIGTERM (blocked in every thread) and stops the task;
// its end then comes through kTaskEnded as for any stopped task, which deletes
// the file. Returns once the task has ended. A task that has not ended within
// kStopLimit (a thread blocked where no stop flag reaches it) is left behind:
// the file it reported is deleted here and the process ends at once.
void StopOnSignal(Download* download, EndListener* end, sigset_t signals) {
    for (;;) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) return;
        {
            std::lock_guard lock(end->mutex);
            if (end->ended) return;
            if (signal == kTaskEndedSignal) continue;  // not from the task (another process)
            end->stoppedBy = signal;
        }
        // Release waits up to stopWait for the connections: on a thread of its
        // own, so that the limit here holds whatever it waits for.
        std::thread releaser;
        try {
            releaser = std::thread([download] { download->Release(); });
        } catch (const std::system_error&) {
            download->Release();  // no thread to be had: the wait here then
        }
        std::unique_lock lock(end->mutex);
        if (!end->signal.wait_for(lock, kStopLimit, [end] { return end->ended; })) {
            if (!end->savedAs.empty()) RemoveLocalFile(end->savedAs);
            std::fprintf(stderr, "tavelo-download: stopped by signal %d; no file kept\n", signal);
            std::fflush(stderr);
            _exit(128 + signal);
        }
        lock.unlock();
        if (releaser.joinable()) releaser.join();
        return;
    }
}

// Why AddTask refused the address or path.
const char* RefusalText(const std::string& address, const std::string& localPath) {
    const auto parts = SplitAddress(address);
    if (parts && !parts->userInfo.empty())
        return "an address with user information (user:password@host) is refused; credentials "
               "are never sent";
    if (localPath.size() >= kLocalPathBuffer) return "the local path is longer than 259 bytes";
    return "unsupported address (the engine fetches http://host/path)";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    long connections = 1;
    long limit = 0;
    bool verbose = false;
    for (int i = 3; i < argc; ++i) {
        const bool valued = i + 1 < argc;
        if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[i], "--connections") == 0 && valued) {
            if (!ParseNumber(argv[++i], 1, 64, connections)) return Usage();
        } else if (std::strcmp(argv[i], "--limit") == 0 && valued) {
            if (!ParseNumber(argv[++i], 0, INT32_MAX, limit)) return Usage();
        } else {
            return Usage();
        }
    }
    LogToStandardError(verbose);
    DownloadRequest request;
    request.maxTries = 5;
    request.address = argv[1];
    request.localPath = argv[2];
    request.connections = static_cast<int>(connections);
    request.speedLimit = limit;

    // Blocked before any thread starts, so only the waiting thread takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, kTaskEndedSignal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    const auto end = std::make_shared<EndListener>();
    Download download;
    if (!download.AddTask(request, end)) {
        std::fprintf(stderr, "tavelo-download: cannot start: %s\n",
                     RefusalText(request.address, request.localPath));
        return 1;
    }
    std::thread watcher(StopOnSignal, &download, end.get(), signals);
    {
        std::unique_lock lock(end->mutex);
        end->signal.wait(lock, [&end] { return end->ended; });
    }
    // The watcher sees that the task has ended and returns.
    pthread_kill(watcher.native_handle(), kTaskEndedSignal);
    watcher.join();
    std::lock_guard lock(end->mutex);
    if (end->stoppedBy != 0) {
        std::fprintf(stderr, "tavelo-download: stopped by signal %d; no file kept\n",
                     end->stoppedBy);
        return 128 + end->stoppedBy;
    }
    if (!end->succeeded) {
        std::fprintf(stderr, "tavelo-download: failed: %s\n", FailureText(end->failure).c_str());
        return 1;
    }
    std::printf("%s: %lld bytes\n", end->savedAs.c_str(), static_cast<long long>(end->bytes));
    return 0;
}
