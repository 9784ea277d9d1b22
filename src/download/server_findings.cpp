/*
 * Keeps the shortest round trip and slowest header by compare-and-swap, and derives the stall
 * limit from the former.
 */
#include "download/server_findings.h"

#include <algorithm>

namespace tavelo::engine {

namespace {

constexpr int64_t kUnmeasuredRoundTripNs = 1'000'000;
constexpr int64_t kSmallestStallNs = 1'000'000'000;

}  // namespace

void ServerFindings::RoundTripTook(int64_t tookNs) {
    int64_t best = roundTripNs_;
    // A failed exchange reloads best, so a shorter time stored meanwhile ends the loop.
    while ((best == 0 || tookNs < best) && !roundTripNs_.compare_exchange_weak(best, tookNs)) {
    }
}

int64_t ServerFindings::RoundTripNs() const {
    const int64_t rtt = roundTripNs_;
    return rtt > 0 ? rtt : kUnmeasuredRoundTripNs;
}

int64_t ServerFindings::StallNs(int64_t receiveTimeoutNs) const {
    // A 200 ms round trip gives 1.6 s, 50 ms the 1 s floor; a shorter receive time-out caps both.
    return std::min(receiveTimeoutNs, std::max(kSmallestStallNs, 8 * RoundTripNs()));
}

void ServerFindings::HeaderTook(int64_t tookNs) {
    int64_t slowest = slowestHeaderNs_;
    while (tookNs > slowest && !slowestHeaderNs_.compare_exchange_weak(slowest, tookNs)) {
    }
}

void ServerFindings::Busy() {
    limited_ = true;
    spacing_.Busy();
}

}  // namespace tavelo::engine
