/*
 * Keeps the shortest and the slowest header time and derives two waits from them; the receive
 * time-out is applied last and so wins even over the floors.
 */
#include "download/connection_timings.h"

#include <algorithm>

namespace tavelo::engine {

void ConnectionTimings::HeaderCame(int64_t tookNs) {
    if (tookNs <= 0) return;
    roundTripNs_ = roundTripNs_ == 0 ? tookNs : std::min(roundTripNs_, tookNs);
    slowestHeaderNs_ = std::max(slowestHeaderNs_, tookNs);
}

int64_t ConnectionTimings::HeaderWaitNs(int64_t receiveTimeoutNs, int64_t othersSlowestNs) const {
    const int64_t slowest = std::max(slowestHeaderNs_, othersSlowestNs);
    // A 100 ms round trip and a slowest header of 1 s give 3 s, the largest of 2, 3 and 0.8.
    const int64_t wait = std::max({kHeaderWaitFloorNs, 3 * slowest, 8 * roundTripNs_});
    return std::min(wait, receiveTimeoutNs);
}

int64_t ConnectionTimings::BodySilenceNs(int64_t receiveTimeoutNs) const {
    const int64_t silence = std::max(kBodySilenceFloorNs, 8 * roundTripNs_);
    return std::min(silence, receiveTimeoutNs);
}

}  // namespace tavelo::engine
