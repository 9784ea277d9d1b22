// Which bytes a connection without work takes: a free part, or the end of a
// held one where two connections finish it sooner than its holder alone.
#pragma once

#include <cstdint>
#include <vector>

#include "download/connection_timings.h"
#include "download/part_plan.h"

namespace tavelo::engine {

// The smallest piece worth a request of its own.
constexpr int64_t kSmallestPiece = 16384;

struct ScheduleView {
    int64_t nowNs = 0;
    // Seconds until a request of the taker could bring its first byte: one
    // round trip on an open connection, two on a new one.
    double firstByteDelay = 0;
    // A holder silent for longer than this counts as stalled, unless its
    // part says how long its holder may be silent.
    double silentAfter = 1.0;
    // How long the taker may await its reply header before it counts as
    // stalled itself: written into the part it takes, and the least a
    // holder that awaits its own header is given (the taker's wait holds
    // what the server showed it needs: a connection that has just waited
    // as long for its own header does not take another's wait for a stall).
    int64_t takerHeaderWaitNs = kHeaderWaitFloorNs;
};

struct Taken {
    int part = -1;
    // The piece cuts into bytes its holder has already asked for: the holder
    // drops its connection when it reaches the cut.
    bool race = false;
};

// Takes a free part, or cuts a held one at the point where its holder and
// the taker would finish together. A cut never falls below what the holder
// has asked for unless the holder is stalled or far slower than the others
// and the time won outweighs the bytes that come twice (then it races it).
// A range is raced once at most: the raced part and the racer's piece are
// not raced again, but for a holder that trickles. The new piece is
// appended, so held indices stay valid;
// the returned part is marked held.
Taken TakePart(std::vector<FilePart>& parts, const ScheduleView& view);

// Measures one connection's rate over windows of at least 50 ms: bytes read
// in one go from a full socket buffer (after a loss is repaired, or a thread
// that waited for a CPU) are spread over the time they took to come.
class RateMeter {
  public:
    // A reply's body begins. The wait since the last byte (a request's round
    // trip, a server slow to answer) is no transfer time, but the window goes
    // on: replies shorter than a window, one round trip apart, still add up
    // to a rate.
    void ReplyBegan(int64_t nowNs);
    void Add(int64_t bytes, int64_t nowNs);
    double Rate() const { return rate_; }

  private:
    int64_t windowStartNs_ = 0;
    int64_t windowBytes_ = 0;
    int64_t lastNs_ = 0;
    double rate_ = 0;
};

}  // namespace tavelo::engine
