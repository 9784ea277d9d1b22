// How long one fetch may hold its caller: a fixed time at first, then as long
// as the reply keeps delivering. A reply that trickles (a byte a second) ends
// once the first time is over; a large file on a slow line goes on.
#pragma once

#include <cstdint>

namespace tavelo {

struct TransferLimits {
    uint64_t firstMs = 30000;                       // every fetch may take this long
    uint64_t progressBytes = uint64_t{100} * 1024;  // each time this much more has come...
    uint64_t progressGraceMs = 15000;               // ...it may go on for this long from then
};

class TransferDeadline {
  public:
    TransferDeadline(uint64_t startMs, const TransferLimits& limits)
        : limits_(limits), deadlineMs_(startMs + limits.firstMs) {}

    // Bytes arrived at nowMs.
    void Received(uint64_t bytes, uint64_t nowMs);
    bool Passed(uint64_t nowMs) const { return nowMs >= deadlineMs_; }
    uint64_t DeadlineMs() const { return deadlineMs_; }

  private:
    TransferLimits limits_;
    uint64_t deadlineMs_;
    uint64_t received_ = 0;
    uint64_t sinceProgress_ = 0;
};

}  // namespace tavelo
