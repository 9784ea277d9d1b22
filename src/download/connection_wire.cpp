/*
 * Supplies the monotonic clock reading and the round-trip and stall times that connections work
 * with.
 */
#include "download/connection_wire.h"

#include <algorithm>

namespace engine {

namespace {

constexpr int64_t kSmallestStallNs = 1'000'000'000;

}  // namespace

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

int64_t RoundTripNs(const DownloadTask& task) {
    const int64_t rtt = task.roundTripNs;
    return rtt > 0 ? rtt : 1'000'000;
}

int64_t StallNs(const DownloadTask& task) {
    const int64_t limit = static_cast<int64_t>(task.request.receiveTimeoutMs) * 1'000'000;
    // A 50 ms round trip gives 400 ms, raised to 1 s; 200 ms gives 1.6 s. The receive timeout caps
    // the result.
    return std::min(limit, std::max(kSmallestStallNs, 8 * RoundTripNs(task)));
}

}  // namespace engine
