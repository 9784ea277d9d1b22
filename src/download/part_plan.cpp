#include "download/part_plan.h"

#include <algorithm>

namespace tavelo::engine {

std::vector<FilePart> PlanParts(int64_t total, int connections) {
    if (total <= 0) return {};
    const int64_t count = total < kSinglePartBelow || connections < 1 ? 1 : connections;
    const int64_t size = total / count;
    std::vector<FilePart> parts;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t start = i * size;
        // 100000 bytes over 3 connections give 33333, 33333 and 33334.
        const int64_t end = i + 1 == count ? total : start + size;
        parts.push_back(FilePart{start, end, start});
    }
    return parts;
}

int SplitLargestPart(std::vector<FilePart>& parts) {
    int largest = -1;
    for (int i = 0; i < static_cast<int>(parts.size()); ++i) {
        if (largest < 0 || parts[i].Remaining() > parts[largest].Remaining()) largest = i;
    }
    if (largest < 0 || parts[largest].Remaining() < kSplitAtLeast) return -1;
    FilePart& old = parts[largest];
    // Halved from position, not start: position 20000 and end 100000 cut at 60000. old.end is set
    // before push_back, which may move the vector and leave old dangling.
    const int64_t middle = old.position + old.Remaining() / 2;
    FilePart second{middle, old.end, middle};
    old.end = middle;
    parts.push_back(second);
    return static_cast<int>(parts.size()) - 1;
}

int FirstFreePart(const std::vector<FilePart>& parts) {
    for (int i = 0; i < static_cast<int>(parts.size()); ++i) {
        if (!parts[i].held && !parts[i].Complete()) return i;
    }
    return -1;
}

std::vector<FilePart> PlanPartsAfterFirst(int64_t total, int connections, int64_t firstEnd) {
    std::vector<FilePart> parts = PlanParts(total, connections);
    if (parts.size() <= 1) return parts;
    firstEnd = std::clamp<int64_t>(firstEnd, 0, total);
    const int64_t rest = total - firstEnd;
    if (rest <= 0) return {FilePart{0, total, 0}};
    const int64_t shares =
        std::min<int64_t>(static_cast<int64_t>(parts.size()), rest / kSinglePartBelow);
    if (shares < 2) return {FilePart{0, firstEnd, 0}, FilePart{firstEnd, total, firstEnd}};
    // The first connection is already up to speed: it keeps what its first
    // request asked for and takes an even share of the rest like the others.
    const int64_t share = rest / shares;
    std::vector<FilePart> planned{FilePart{0, firstEnd + share, 0}};
    for (int64_t i = 1; i < shares; ++i) {
        const int64_t start = firstEnd + i * share;
        const int64_t end = i + 1 == shares ? total : start + share;
        planned.push_back(FilePart{start, end, start});
    }
    return planned;
}

}  // namespace tavelo::engine
