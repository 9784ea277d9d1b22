// Every end of a connection's attempt goes through here: its RetryPolicy
// decides "ask now, wait, give up", and the task's RetryGate keeps a failing
// server from being asked by every connection once a pause.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "download/connection_wire.h"
#include "download/failure_record.h"
#include "download/http_request.h"
#include "download/part_table.h"
#include "download/retry_gate.h"
#include "download/retry_policy.h"

namespace tavelo::engine {

// A connection's attempts in a row.
struct ConnectionRetry {
    RetryPolicy policy;
    int64_t streakStartNs = 0;  // when the failures in a row began
    // The task has had its first reply: from then on a name that does not
    // resolve is a passing fault (a network that went away), not a wrong name.
    bool answered = false;
};

// What a connection's retries act on, of the task's shared pieces: the gate
// among the connections, the reason the task gives up for, the part a
// connection standing by gives back, and the stop flag.
struct RetryScope {
    RetryGate& gate;
    FailureRecord& failure;
    PartTable& parts;
    const std::atomic<bool>& stop;
};
RetryScope RetryScopeOf(DownloadTask& task);

// Waits until then; false when the task is stopped first.
bool SleepUnlessStopped(const std::atomic<bool>& stop, Clock::time_point until);
// 429 and the 5xx statuses.
bool IsBusy(int status);
void FailFileChanged(FailureRecord& failure);
// The wait a reply's Retry-After asks for (seconds, or an HTTP date against
// the reply's Date, else against nowSeconds); nothing without one.
std::optional<int64_t> RetryAfterMs(const ReplyHeader& reply, int64_t nowSeconds);
// After an attempt of the connection; reason is why it gives up, should it.
// True: ask again (after any wait); false: the connection ends.
bool AfterAttempt(const RetryScope& scope, Connection& connection, ConnectionRetry& retry,
                  const AttemptEnd& end, const TaskFailure& reason);
// An attempt that ended in a socket failure (connect, send, no reply).
bool AfterSocketFailure(const RetryScope& scope, Connection& connection, ConnectionRetry& retry,
                        const Socket& socket, bool staleSocket);

}  // namespace tavelo::engine
