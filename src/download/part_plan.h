// How a file is cut into parts for parallel connections.
#pragma once

#include <cstdint>
#include <vector>

namespace tavelo::engine {

constexpr int64_t kSinglePartBelow = 20480;
constexpr int64_t kSplitAtLeast = 40960;

struct FilePart {
    int64_t start = 0;
    int64_t end = 0;         // one past the last byte
    int64_t position = 0;    // next byte to receive
    bool held = false;       // a connection works on it
    bool confirmed = false;  // its holder has a valid reply
    int64_t written = 0;     // bytes flushed into the file
    // What its holder has asked the server for: bytes up to here are on their
    // way, so cutting the part below it wastes them.
    int64_t askedEnd = 0;
    double rate = 0;            // its holder's bytes per second; 0 while unmeasured
    int64_t lastByteNs = 0;     // when its holder last received (steady clock)
    bool holderCloses = false;  // its holder's socket ends with the reply anyway
    // Silence after which its holder counts as stalled, from the holder's own
    // timings (a header is awaited longer than a body's next bytes); 0: the
    // schedule's default.
    int64_t silentAfterNs = 0;
    bool awaitingHeader = false;  // its holder has asked and awaits the reply header
    bool raced = false;           // raced once, or a racer's piece: not raced again
    int64_t replyStartNs = 0;     // when its holder's current reply began
    int64_t replyStartAt = 0;     // the position it began at
    // While a request sent ahead awaits its reply: the end of the reply its
    // holder reads. The bytes since that request went out hold only once the
    // next reply's head follows them, so a cut below this end would have
    // them asked again. 0: none sent ahead.
    int64_t aheadAfter = 0;
    int64_t Remaining() const { return end - position; }
    bool Complete() const { return position >= end; }
};

// One part below 20480 bytes; otherwise total / connections each, the last one
// also taking the remainder.
std::vector<FilePart> PlanParts(int64_t total, int connections);

// After the first reply: the first part keeps what the first request asked
// for (firstEnd) and takes an even share of the rest, like each of the other
// parts; a rest under two shares of 20480 bytes goes to one other part.
std::vector<FilePart> PlanPartsAfterFirst(int64_t total, int connections, int64_t firstEnd);

// Halves the part with the most bytes still to come when at least 40960 remain
// in it; the second half becomes a new, free part appended at the end (so the
// indices that connections hold stay valid). Returns its index, or -1.
int SplitLargestPart(std::vector<FilePart>& parts);

// The first part that nobody holds and that is not complete, or -1.
int FirstFreePart(const std::vector<FilePart>& parts);

}  // namespace tavelo::engine
