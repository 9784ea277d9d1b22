/*
 * Turns the end of an attempt into "ask again" or "end". AfterSocketFailure sorts out stops and
 * names that fail to resolve before the first reply, and hands the rest to AfterAttempt. That one
 * asks the connection's policy first and the shared gate second: the connection that gets the
 * probe waits out the pause, another gives its part back and stands by. These waits run through
 * SleepUnlessStopped, so a stop cuts them short.
 */
#include "download/connection_retry.h"

#include <algorithm>
#include <ctime>
#include <thread>

#include "base/log.h"

namespace tavelo::engine {

namespace {

// Long pauses are slept in slices of this length, so a stop is noticed about that soon.
constexpr auto kStopLook = std::chrono::milliseconds(10);

void LogWait(const ConnectionRetry& retry, int64_t waitMs, const TaskFailure& reason) {
    if (!LogListening()) return;
    // The first attempt is no retry, hence the - 1: with 5 tries the first failure logs "retry 1
    // of 4".
    LogF("download", "retry %d of %d in %lld ms after: %s", retry.policy.Failures(),
         retry.policy.MaxTries() - 1, static_cast<long long>(waitMs), FailureText(reason).c_str());
}

}  // namespace

bool SleepUnlessStopped(const std::atomic<bool>& stop, Clock::time_point until) {
    while (Clock::now() < until) {
        if (stop) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(kStopLook, until - Clock::now()));
    }
    return !stop;
}

bool IsBusy(int status) {
    return status == 429 || (status >= 500 && status <= 599);
}

RetryScope RetryScopeOf(DownloadTask& task) {
    return RetryScope{task.retryGate, task.failure, task.parts, task.stop};
}

void FailFileChanged(FailureRecord& failure) {
    Log("download", "the file changed on the server during the download");
    failure.FailWith(FailureReason::kFileChanged);
}

std::optional<int64_t> RetryAfterMs(const ReplyHeader& reply, int64_t nowSeconds) {
    if (reply.retryAfter) return int64_t{*reply.retryAfter} * 1000;
    if (!reply.retryAt) return std::nullopt;
    // With a Date both times come from the server, so a wrong local clock does not matter. A
    // retryAt 30 s after it gives 30000 ms, one already past gives 0.
    const int64_t now = reply.date ? *reply.date : nowSeconds;
    return std::max<int64_t>(0, *reply.retryAt - now) * 1000;
}

bool AfterAttempt(const RetryScope& scope, Connection& connection, ConnectionRetry& retry,
                  const AttemptEnd& end, const TaskFailure& reason) {
    if (scope.stop) return false;
    const RetryDecision decision = retry.policy.After(end);
    RetryGate& gate = scope.gate;
    if (end.gained) {
        gate.Leave(connection.number);
        return true;
    }
    if (decision.next == RetryDecision::Next::kNow) return true;
    if (retry.policy.Failures() == 1) retry.streakStartNs = NowNs();
    if (decision.next == RetryDecision::Next::kGiveUp) {
        gate.Leave(connection.number);
        // Nothing came on any connection during these tries: the task gives
        // up. Otherwise only this connection drops out.
        if (!gate.GainedSince(retry.streakStartNs)) gate.GiveUp();
        FailureRecord::Log("giving up after the last try: ", reason);
        return scope.failure.Set(reason.reason, reason.status);
    }
    // The connection that gets the probe keeps its part during the pause.
    if (gate.Probe(connection.number)) {
        LogWait(retry, decision.waitMs, reason);
        return SleepUnlessStopped(scope.stop,
                                  Clock::now() + std::chrono::milliseconds(decision.waitMs));
    }
    // Another connection asks again already: this one gives its part back
    // and stands by until bytes come again, or it is the one to ask.
    scope.parts.GiveBack(connection.part);
    Log("download", "standing by while another connection asks again");
    // Taken before the first pause, so bytes another connection gains during it are noticed.
    const int64_t since = NowNs();
    for (;;) {
        if (!SleepUnlessStopped(scope.stop,
                                Clock::now() + std::chrono::milliseconds(decision.waitMs)))
            return false;
        // Looked at before the probe, so that a connection standing by ends with the task instead
        // of asking once more.
        if (gate.GivenUp()) return false;
        if (gate.GainedSince(since) || gate.Probe(connection.number)) return true;
    }
}

bool AfterSocketFailure(const RetryScope& scope, Connection& connection, ConnectionRetry& retry,
                        const Socket& socket, bool staleSocket) {
    const SocketFailure failure = socket.Failure();
    // A stop is neither counted as a failed try nor recorded as a reason.
    if (failure == SocketFailure::kStopped || scope.stop) return false;
    const TaskFailure reason{ReasonOf(failure)};
    // Before the first reply a name that does not resolve is a wrong name,
    // and the lookup has retried a temporary failure already.
    if (!retry.answered &&
        (failure == SocketFailure::kNameNotFound || failure == SocketFailure::kNameLookupFailed ||
         failure == SocketFailure::kNoAddress))
        return scope.failure.Set(reason.reason);
    AttemptEnd end;
    end.staleSocket = staleSocket;
    return AfterAttempt(scope, connection, retry, end, reason);
}

}  // namespace tavelo::engine
