// How a file is cut into parts for parallel connections.
#pragma once

#include <cstdint>
#include <vector>

constexpr int64_t kSinglePartBelow = 20480;
constexpr int64_t kSplitAtLeast = 40960;

struct FilePart {
    int64_t start = 0;
    int64_t end = 0;         // one past the last byte
    int64_t position = 0;    // next byte to receive
    bool held = false;       // a connection works on it
    bool confirmed = false;  // its holder has a valid reply
    int64_t written = 0;     // bytes flushed into the file
    int64_t Remaining() const { return end - position; }
    bool Complete() const { return position >= end; }
};

// One part below 20480 bytes; otherwise total / connections each, the last one
// also taking the remainder.
std::vector<FilePart> PlanParts(int64_t total, int connections);

// Halves the part with the most bytes still to come when at least 40960 remain
// in it; the second half becomes a new, free part appended at the end (so the
// indices that connections hold stay valid). Returns its index, or -1.
int SplitLargestPart(std::vector<FilePart>& parts);

// The first part that nobody holds and that is not complete, or -1.
int FirstFreePart(const std::vector<FilePart>& parts);
