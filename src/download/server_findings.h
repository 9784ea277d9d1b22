// What a task's connections find out about its server, shared by all of
// them: any connection records a finding, any reads one for a decision. Each
// finding is an atomic of its own (a decision may see another connection's
// finding a moment late, never a torn one); the request spacing keeps its
// own lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "download/request_spacing.h"

namespace tavelo::engine {

class ServerFindings {
  public:
    // A reply header came tookNs after its request on an idle socket: the
    // shortest such time is the round trip.
    void RoundTripTook(int64_t tookNs);
    // The shortest round trip so far, 1 ms before the first.
    int64_t RoundTripNs() const;
    // Silence in a reply longer than this: the reply is asked for again.
    int64_t StallNs(int64_t receiveTimeoutNs) const;
    // A reply header came tookNs after its request on some connection: the
    // slowest is kept, so that a connection that has timed none of its own
    // waits as long.
    void HeaderTook(int64_t tookNs);
    int64_t SlowestHeaderNs() const { return slowestHeaderNs_; }

    // Some reply ended its connection.
    void Closes() { closes_ = true; }
    bool ClosesConnections() const { return closes_; }
    // A request sent ahead went unanswered, or its reply was not in place.
    void RefusesPipelining() { noPipelining_ = true; }
    bool Pipelines() const { return !noPipelining_; }
    // A busy status came (429, 5xx): the server limits requests, so each
    // request asks for its part's whole rest, and requests keep a spacing.
    void Busy();
    bool LimitsRequests() const { return limited_; }
    RequestSpacing& Spacing() { return spacing_; }

  private:
    std::atomic<int64_t> roundTripNs_{0};  // 0 unknown
    std::atomic<int64_t> slowestHeaderNs_{0};
    std::atomic<bool> closes_{false};
    std::atomic<bool> noPipelining_{false};
    std::atomic<bool> limited_{false};
    RequestSpacing spacing_;
};

}  // namespace tavelo::engine
