// What one connection measured of its server, and the waits taken from it:
// a slow but working server is waited for as long as it showed it needs,
// never by what another, quicker connection saw.
#pragma once

#include <cstdint>

namespace tavelo::engine {

// No server that works is given less for its reply header: a cache miss or
// a busy back end takes a second or two.
constexpr int64_t kHeaderWaitFloorNs = 2'000'000'000;
// Nor less for silence inside a body.
constexpr int64_t kBodySilenceFloorNs = 1'000'000'000;

class ConnectionTimings {
  public:
    // A reply header came this long after its request, sent on an idle
    // socket: the quickest is taken for the round trip.
    void HeaderCame(int64_t tookNs);

    // How long a reply header is awaited before the holder counts as stalled
    // and a request sent ahead as unanswered: three times the slowest header
    // seen on this connection or, as slow, on another (the server's own
    // slowness; never a quicker connection's limit), at least the floor, at
    // most the receive time-out.
    int64_t HeaderWaitNs(int64_t receiveTimeoutNs, int64_t othersSlowestNs = 0) const;
    // Silence inside a body before the rest is asked for again: eight own
    // round trips, at least the floor, at most the receive time-out.
    int64_t BodySilenceNs(int64_t receiveTimeoutNs) const;

  private:
    int64_t roundTripNs_ = 0;  // the shortest, 0 before any
    int64_t slowestHeaderNs_ = 0;
};

}  // namespace tavelo::engine
