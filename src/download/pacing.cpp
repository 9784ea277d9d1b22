#include "download/pacing.h"

#include <algorithm>
#include <cstdint>

namespace tavelo::engine {

namespace {
constexpr auto kSlack = std::chrono::milliseconds(20);
}

Pacing::Clock::time_point Pacing::After(int n, int64_t bytesPerSecond) {
    std::lock_guard lock(mutex_);
    // Time not used (every connection waiting for the network) is saved up
    // only as far as the pauses overshoot, so that a burst stays small.
    const auto now = Clock::now();
    if (next_ == Clock::time_point{}) next_ = now;  // the task's first bytes
    if (next_ < now - kSlack) next_ = now - kSlack;
    next_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(n) / static_cast<double>(bytesPerSecond)));
    return next_;
}

int PacedShare(int64_t bytesPerSecond, int activeConnections) {
    const int64_t share = bytesPerSecond / std::max(1, activeConnections) / 10;
    return static_cast<int>(std::clamp<int64_t>(share, 1, INT32_MAX));
}

}  // namespace tavelo::engine
