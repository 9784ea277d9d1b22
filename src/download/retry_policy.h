// One connection's decision after each attempt: ask again at once, wait the
// pause (or what the server asked for), or give up. Only an attempt that
// brought bytes of the file is asked again at once; every other one counts
// toward the limit.
#pragma once

#include <cstdint>
#include <optional>

namespace tavelo::engine {

// The longest wait a server's Retry-After is followed for; a longer one is
// cut to this.
constexpr int64_t kRetryAfterCapMs = 60'000;

struct AttemptEnd {
    bool gained = false;  // bytes of the file came in
    // Nothing came back on a socket kept alive from an earlier reply: servers
    // close idle sockets between requests, so one new socket is tried at once.
    bool staleSocket = false;
    std::optional<int64_t> retryAfterMs;  // the server's Retry-After
    // A busy status without Retry-After while the server serves the task's
    // other requests: the task asked too fast, and the wait is the task's
    // request spacing when that is shorter than the pause.
    std::optional<int64_t> spacingMs;
};

struct RetryDecision {
    enum class Next { kNow, kWait, kGiveUp };
    Next next = Next::kNow;
    int64_t waitMs = 0;
};

class RetryPolicy {
  public:
    // maxTries: attempts in a row without a byte before giving up (at least
    // 1); waitMs: the pause where the server names none.
    RetryPolicy(int maxTries, int waitMs);
    RetryDecision After(const AttemptEnd& end);
    // Attempts in a row that brought nothing.
    int Failures() const { return failures_; }
    int MaxTries() const { return maxTries_; }

  private:
    int maxTries_;
    int64_t waitMs_;
    int failures_ = 0;
    bool staleLast_ = false;
};

}  // namespace tavelo::engine
