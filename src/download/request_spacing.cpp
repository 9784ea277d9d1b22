/*
 * Hands out send times one interval apart under a single lock, the interval growing with busy
 * replies and shrinking with served ones down to none.
 */
#include "download/request_spacing.h"

#include <algorithm>

namespace tavelo::engine {

namespace {

constexpr auto kFirstSpacing = std::chrono::milliseconds(250);
constexpr auto kWidestSpacing = std::chrono::seconds(4);
// Below this the server has stopped minding: no spacing at all.
constexpr auto kNarrowestSpacing = std::chrono::milliseconds(20);

}  // namespace

void RequestSpacing::Busy(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (interval_ == Clock::duration{}) {
        interval_ = kFirstSpacing;
    } else if (now - widened_ >= interval_) {
        interval_ = std::min<Clock::duration>(interval_ * 2, kWidestSpacing);
    } else {
        return;
    }
    widened_ = now;
}

void RequestSpacing::Served() {
    std::lock_guard lock(mutex_);
    // From 250 ms, one served reply gives about 219 ms; 19 in a row fall below 20 ms and end the
    // spacing.
    interval_ = interval_ * 7 / 8;
    if (interval_ < kNarrowestSpacing) interval_ = {};
}

RequestSpacing::Clock::time_point RequestSpacing::Next(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (interval_ == Clock::duration{}) return now;
    // At 250 ms, two calls at time 0 get 0 and 250 ms.
    const Clock::time_point at = std::max(now, next_);
    next_ = at + interval_;
    return at;
}

RequestSpacing::Clock::duration RequestSpacing::Interval() const {
    std::lock_guard lock(mutex_);
    return interval_;
}

}  // namespace tavelo::engine
