// The speed limit of a task: one schedule that all its connections take
// turns on, so that together they keep to the limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace tavelo::engine {

class Pacing {
  public:
    using Clock = std::chrono::steady_clock;
    // The time until which a connection that has just received n bytes waits.
    Clock::time_point After(int n, int64_t bytesPerSecond);

  private:
    std::mutex mutex_;
    Clock::time_point next_{};
};

// How much one receive may ask for under the limit: a tenth of a
// connection's even share, so that the pauses stay short.
int PacedShare(int64_t bytesPerSecond, int activeConnections);

}  // namespace tavelo::engine
