#include "download/connection_retry.h"

#include <algorithm>
#include <thread>

#include "base/log.h"

namespace engine {

namespace {

constexpr auto kStopLook = std::chrono::milliseconds(10);

}  // namespace

bool SleepUnlessStopped(const DownloadTask& task, Clock::time_point until) {
    while (Clock::now() < until) {
        if (task.stop) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(kStopLook, until - Clock::now()));
    }
    return !task.stop;
}

bool RetryAfterPause(DownloadTask& task, int& attempts, const Socket& socket) {
    const SocketFailure failure = socket.Failure();
    if (failure == SocketFailure::kNameNotFound || failure == SocketFailure::kNameLookupFailed ||
        failure == SocketFailure::kNoAddress)
        return task.SetFailure(ReasonOf(failure));
    if (++attempts > task.maxRetries) return task.SetFailure(ReasonOf(failure));
    if (LogListening() && failure != SocketFailure::kStopped) {
        LogF("download", "retry %d of %d in %d ms after: %s", attempts, task.maxRetries,
             task.retryIntervalMs, FailureText(TaskFailure{ReasonOf(failure)}).c_str());
    }
    return SleepUnlessStopped(task, Clock::now() + std::chrono::milliseconds(task.retryIntervalMs));
}

bool IsBusy(int status) {
    return status == 429 || (status >= 500 && status <= 599);
}

void FailServerStatus(DownloadTask& task, int status) {
    task.Log("status " + std::to_string(status) + " from the server");
    task.FailWith(FailureReason::kStatus, status);
}

void FailFileChanged(DownloadTask& task) {
    task.Log("the file changed on the server during the download");
    task.FailWith(FailureReason::kFileChanged);
}

bool AfterBusyStatus(DownloadTask& task, Connection& connection, bool& counted,
                     const ReplyHeader& reply, int& statusTries) {
    bool alone = false;
    {
        std::lock_guard lock(task.partsMutex);
        if (connection.part >= 0) {
            FilePart& part = task.parts[connection.part];
            part.held = false;
            part.askedEnd = part.position;
        }
        connection.part = -1;
        alone = task.working <= 1;
        const bool mayWait =
            reply.retryAfter && *reply.retryAfter <= kRetryAfterCap && statusTries < kStatusRetries;
        if (!alone && !mayWait) {
            --task.working;  // at once, so that two dropping out never both leave
            counted = false;
            return false;
        }
    }
    if (++statusTries > kStatusRetries) {
        if (alone) FailServerStatus(task, reply.status);
        return false;
    }
    const auto wait = reply.retryAfter && *reply.retryAfter <= kRetryAfterCap
                          ? std::chrono::milliseconds(*reply.retryAfter * 1000)
                          : std::chrono::milliseconds(task.retryIntervalMs);
    LogF("download", "status %d: asking again in %lld ms (%d of %d)", reply.status,
         static_cast<long long>(wait.count()), statusTries, kStatusRetries);
    return SleepUnlessStopped(task, Clock::now() + wait);
}

}  // namespace engine
