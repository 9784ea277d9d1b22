#include "download/pacing.h"

#include <algorithm>

namespace {
constexpr auto kSlack = std::chrono::milliseconds(20);
}

Pacing::Clock::time_point Pacing::After(int n, int bytesPerSecond) {
    std::lock_guard lock(mutex_);
    // Time not used (every connection waiting for the network) is saved up
    // only as far as the pauses overshoot, so that a burst stays small.
    const auto now = Clock::now();
    if (next_ == Clock::time_point{}) next_ = now;  // the task's first bytes
    if (next_ < now - kSlack) next_ = now - kSlack;
    next_ += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(n) / bytesPerSecond));
    return next_;
}

int PacedShare(int bytesPerSecond, int activeConnections) {
    return std::max(1, bytesPerSecond / std::max(1, activeConnections) / 10);
}
