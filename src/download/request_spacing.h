// How far apart a task's requests go out once the server has said it is
// busy (429, 5xx): the spacing doubles at each busy status and eases after
// each reply that serves the file, so that the task settles near the rate
// the server allows instead of asking in bursts it refuses.
#pragma once

#include <chrono>
#include <mutex>

namespace tavelo::engine {

class RequestSpacing {
  public:
    using Clock = std::chrono::steady_clock;

    // A busy status: the spacing widens, once per spacing's time (the busy
    // replies of one burst widen it once).
    void Busy(Clock::time_point now = Clock::now());
    void Served();
    // When the next request may go out; the slot after it is reserved.
    Clock::time_point Next(Clock::time_point now);
    Clock::duration Interval() const;

  private:
    mutable std::mutex mutex_;
    Clock::duration interval_{};
    Clock::time_point next_{};
    Clock::time_point widened_{};
};

}  // namespace tavelo::engine
