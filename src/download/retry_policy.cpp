#include "download/retry_policy.h"

#include <algorithm>

namespace tavelo::engine {

RetryPolicy::RetryPolicy(int maxTries, int waitMs)
    : maxTries_(std::max(1, maxTries)), waitMs_(std::max(0, waitMs)) {}

RetryDecision RetryPolicy::After(const AttemptEnd& end) {
    if (end.gained) {
        failures_ = 0;
        staleLast_ = false;
        return {};
    }
    if (end.staleSocket && !staleLast_) {
        staleLast_ = true;
        return {};
    }
    staleLast_ = false;
    if (++failures_ >= maxTries_) return {RetryDecision::Next::kGiveUp, 0};
    int64_t wait = waitMs_;
    if (end.retryAfterMs) {
        // The server knows when it can answer; "at once" still gets a short
        // pause, so that a busy server is never asked in a loop.
        const int64_t floor = std::min<int64_t>(waitMs_, 1000);
        wait = std::clamp(*end.retryAfterMs, floor, kRetryAfterCapMs);
    } else if (end.spacingMs) {
        wait = std::clamp<int64_t>(*end.spacingMs, 0, waitMs_);
    }
    return {RetryDecision::Next::kWait, wait};
}

}  // namespace tavelo::engine
