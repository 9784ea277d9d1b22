// tavelo-download [OPTION]... URL FILE: fetches one file with the engine;
// exit code 0 only after a complete download, otherwise a line that says why.
// On a terminal a progress line shows on standard error. SIGINT and SIGTERM
// stop the task, which deletes the file; the process ends within a second
// whatever the engine's threads are blocked in.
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
#include <vector>

#include "base/log.h"
#include "net/address.h"
#include "download/auto_rename.h"
#include "download/cli_options.h"
#include "download/download.h"
#include "download/output_file.h"
#include "download/progress_line.h"

namespace tavelo {

namespace {

// From the signal to the end of the process at the latest.
constexpr auto kStopLimit = std::chrono::milliseconds(800);
// Wakes the signal watcher once the task has ended.
constexpr int kTaskEndedSignal = SIGUSR1;
// The progress line is drawn at most this often.
constexpr auto kProgressEvery = std::chrono::milliseconds(250);

// The progress line on standard error: redrawn in place, erased before any
// other line goes there, so that messages never land inside it.
class ProgressOutput {
  public:
    void Show(const std::string& line) {
        std::lock_guard lock(mutex_);
        std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
        std::fflush(stderr);
        open_ = true;
    }
    void Erase() {
        std::lock_guard lock(mutex_);
        if (!open_) return;
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        open_ = false;
    }

  private:
    std::mutex mutex_;
    bool open_ = false;
};

ProgressOutput progressOutput;

// The task's end as the command line waits for it.
class EndListener final : public DownloadListener {
  public:
    void OnTotalSize(int64_t size, const std::string& localPath) override {
        std::lock_guard lock(mutex);
        savedAs = localPath;
        total = size;
    }
    bool WantsConnectionEvents() const override { return countConnections; }
    void OnConnection(const ConnectionEvent& event) override {
        std::lock_guard lock(mutex);
        if (event.kind == ConnectionEvent::Kind::kStarted) ++connections;
        if (event.kind == ConnectionEvent::Kind::kEnded ||
            event.kind == ConnectionEvent::Kind::kFailed)
            --connections;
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
    std::string savedAs;            // the path in use
    int stoppedBy = 0;              // the signal that stopped the task, if any
    bool countConnections = false;  // set before the task starts
    int connections = 0;            // started and not yet ended
    int64_t total = 0;
};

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
            if (!end->savedAs.empty()) engine::RemoveLocalFile(end->savedAs);
            progressOutput.Erase();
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
    if (localPath.size() >= engine::kLocalPathBuffer)
        return "the local path is longer than 259 bytes";
    return "unsupported address (the engine fetches http://host/path)";
}

// Redraws the progress line until the task has ended; the caller holds
// end's lock.
void ShowProgressUntilEnded(const Download& download, EndListener& end,
                            std::unique_lock<std::mutex>& lock) {
    const auto began = std::chrono::steady_clock::now();
    RecentRate rate;
    auto drawn = began;
    while (!end.ended) {
        end.signal.wait_until(lock, drawn + kProgressEvery, [&end] { return end.ended; });
        const auto now = std::chrono::steady_clock::now();
        if (end.ended || now < drawn + kProgressEvery) continue;
        Progress progress;
        progress.done = download.DoneLength();
        progress.total = end.total;
        progress.connections = end.connections;
        rate.Add(progress.done, std::chrono::duration<double>(now - began).count());
        progress.bytesPerSecond = rate.BytesPerSecond();
        progressOutput.Show(ProgressLine(progress));
        drawn = now;
    }
    progressOutput.Erase();
}

DownloadRequest RequestOf(const CliOptions& options) {
    DownloadRequest request;
    request.address = options.address;
    request.localPath = options.localPath;
    request.connections = static_cast<int>(options.connections);
    request.speedLimit = options.limit;
    request.maxTries = static_cast<int>(options.tries);
    request.retryWaitMs = static_cast<int>(options.retryWaitS * 1000);
    return request;
}

// Blocked before any thread starts, so that only the waiting thread takes
// them; the set it waits for.
sigset_t BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, kTaskEndedSignal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

// Waits until the task has ended, drawing the progress line if asked.
void AwaitEnd(const Download& download, EndListener& end, bool showProgress) {
    std::unique_lock lock(end.mutex);
    if (showProgress) {
        ShowProgressUntilEnded(download, end, lock);
    } else {
        end.signal.wait(lock, [&end] { return end.ended; });
    }
}

// The line that says how the task ended, and the exit code.
int Report(EndListener& end) {
    std::lock_guard lock(end.mutex);
    if (end.stoppedBy != 0) {
        std::fprintf(stderr, "tavelo-download: stopped by signal %d; no file kept\n",
                     end.stoppedBy);
        return 128 + end.stoppedBy;
    }
    if (!end.succeeded) {
        std::fprintf(stderr, "tavelo-download: failed: %s\n", FailureText(end.failure).c_str());
        return 1;
    }
    std::printf("%s: %lld bytes\n", end.savedAs.c_str(), static_cast<long long>(end.bytes));
    return 0;
}

// Fetches the file the options name; the exit code.
int Fetch(const CliOptions& options) {
    LogToStandardError(options.verbose);
    const bool showProgress = !options.quiet && !options.verbose && isatty(STDERR_FILENO) == 1;
    const DownloadRequest request = RequestOf(options);
    const sigset_t signals = BlockStopSignals();
    const auto end = std::make_shared<EndListener>();
    end->countConnections = showProgress;
    Download download;
    if (!download.AddTask(request, end)) {
        std::fprintf(stderr, "tavelo-download: cannot start: %s\n",
                     RefusalText(request.address, request.localPath));
        return 1;
    }
    std::thread watcher(StopOnSignal, &download, end.get(), signals);
    AwaitEnd(download, *end, showProgress);
    // The watcher sees that the task has ended and returns.
    pthread_kill(watcher.native_handle(), kTaskEndedSignal);
    watcher.join();
    return Report(*end);
}

}  // namespace

}  // namespace tavelo

int main(int argc, char** argv) {
    const tavelo::CliParse parse =
        tavelo::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parse.ok) {
        std::fprintf(stderr, "tavelo-download: %s\n", parse.error.c_str());
        return 2;
    }
    if (parse.options.help) {
        std::fputs(tavelo::UsageText().c_str(), stdout);
        return 0;
    }
    return tavelo::Fetch(parse.options);
}
