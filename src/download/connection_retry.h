// The pauses of a connection: after a network failure, and after a status
// that says the server is busy.
#pragma once

#include "download/connection_wire.h"
#include "download/http_request.h"

namespace engine {

constexpr int kStatusRetries = 5;
constexpr int kRetryAfterCap = 60;  // seconds

// Waits until then; false when the task is stopped first.
bool SleepUnlessStopped(const DownloadTask& task, Clock::time_point until);
// One more attempt after a network failure, after the pause, if any are left;
// without one, the socket's failure is the reason. A name the resolver does
// not know now will not be known in 5 s either, and the lookup has retried a
// temporary failure already: that ends the connection at once.
bool RetryAfterPause(DownloadTask& task, int& attempts, const Socket& socket);
// 429 and the 5xx statuses.
bool IsBusy(int status);
// Failures no other connection can make up for: the task ends.
void FailServerStatus(DownloadTask& task, int status);
void FailFileChanged(DownloadTask& task);
// After a status such as 503 or 429 on a later request: the connection gives
// its part back and drops out while another one works; alone, it waits
// (Retry-After when given) and asks again a few times. False: it ends.
bool AfterBusyStatus(DownloadTask& task, Connection& connection, bool& counted,
                     const ReplyHeader& reply, int& statusTries);

}  // namespace engine
