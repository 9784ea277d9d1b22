// What the connections of a task share about attempts that bring nothing:
// while no byte comes, one of them (the prober) asks again after each pause
// and the others stand by, so that a failing server is asked once a pause
// and not once a pause per connection. A connection standing by asks again
// once bytes have come since it stood by, or becomes the prober when there
// is none.
#pragma once

#include <atomic>
#include <cstdint>

namespace tavelo::engine {

class RetryGate {
  public:
    // Bytes of the file came in, on any connection (steady clock, ns).
    void Gained(int64_t nowNs) { lastGainNs_.store(nowNs, std::memory_order_relaxed); }
    bool GainedSince(int64_t ns) const { return lastGainNs_.load(std::memory_order_relaxed) > ns; }
    // True when the connection is (now) the prober; false while another is.
    bool Probe(int connection);
    // The connection no longer probes: it gained, stands by or ends.
    void Leave(int connection);
    // Nothing came during the prober's tries: every connection ends.
    void GiveUp() { givenUp_.store(true); }
    bool GivenUp() const { return givenUp_.load(); }

  private:
    std::atomic<int64_t> lastGainNs_{0};
    std::atomic<int> prober_{-1};
    std::atomic<bool> givenUp_{false};
};

}  // namespace tavelo::engine
