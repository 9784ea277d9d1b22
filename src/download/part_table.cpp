/*
 * Holds the parts behind one mutex and turns each step of a connection into a short locked update
 * of a part's position (next byte to come), askedEnd (how far requests reach) and aheadAfter (end
 * of the reply that has another request queued behind it). A connection gets an index from Take or
 * TakeForNew, asks with NextRequest and NextAhead, counts arrivals through Receive, and lets go
 * with GiveBack or Leave. Once ranges are refused or given up, Take hands out free parts only, and
 * MayStream admits a single connection, whose plain reply AdoptStream carries from part to part.
 */
#include "download/part_table.h"

#include <algorithm>

namespace tavelo::engine {

namespace {

// Later requests ask for a few round trips' worth, within these bounds, so
// that an idle connection always finds bytes nobody has asked for yet.
constexpr int64_t kSmallestAsk = int64_t{1} << 20;
constexpr int64_t kLargestAsk = int64_t{64} << 20;
constexpr int kRangedCutsBeforePlain = 3;
// Under load a socket's round trip runs to two or three times the quickest
// one measured, and on a short path to a few milliseconds of queue, many
// times a quickest round trip under a millisecond: the next request goes out
// at least this long before a reply's end.
constexpr double kLeadAtLeastSeconds = 0.02;

}  // namespace

int64_t AskEnd(const FilePart& part, const AskRule& rule) {
    if (rule.wholeRest) return part.end;
    // At 10,000,000 bytes a second and 50 ms this wants 2,000,000 bytes; a part with no rate yet
    // gets the lower bound, 1 MiB.
    const int64_t want = std::clamp(static_cast<int64_t>(4 * part.rate * rule.roundTripSeconds),
                                    kSmallestAsk, kLargestAsk);
    const int64_t from = std::max(part.askedEnd, part.position);
    // A rest that would leave less than kSmallestPiece behind is asked for whole: with 2,000,000
    // wanted, 2,010,000 left go in one request.
    return part.end - from < want + kSmallestPiece ? part.end : from + want;
}

void PartTable::Plan(std::vector<FilePart> parts, int64_t firstAskedEnd, bool firstCloses,
                     int64_t nowNs) {
    std::lock_guard lock(mutex_);
    parts_ = std::move(parts);
    if (parts_.empty()) return;
    FilePart& first = parts_[0];
    first.held = true;
    first.confirmed = true;
    first.askedEnd = std::min(first.end, firstAskedEnd);
    first.lastByteNs = nowNs;
    // A first request reaching past part 0 counts as closing too: asked up to 100 with the part
    // ending at 60, its reply runs on into bytes of other parts.
    first.holderCloses = firstCloses || firstAskedEnd > first.end;
}

int PartTable::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(parts_.size());
}

// The caller holds mutex_, which is not recursive. An empty table counts as complete.
bool PartTable::AllCompleteLocked() const {
    for (const FilePart& part : parts_) {
        if (!part.Complete()) return false;
    }
    return true;
}

bool PartTable::AllComplete() const {
    std::lock_guard lock(mutex_);
    return AllCompleteLocked();
}

bool PartTable::Complete(int part) const {
    std::lock_guard lock(mutex_);
    return parts_[part].Complete();
}

Range PartTable::Span(int part) const {
    std::lock_guard lock(mutex_);
    return {parts_[part].position, parts_[part].end};
}

bool PartTable::EndsBy(int part, int64_t offset) const {
    std::lock_guard lock(mutex_);
    return part >= 0 && part < static_cast<int>(parts_.size()) && offset >= parts_[part].end;
}

int64_t PartTable::Written() const {
    std::lock_guard lock(mutex_);
    int64_t sum = 0;
    // Counted apart from position: Receive moves position, AddWritten adds here, so the two can
    // differ while bytes are on their way to the file.
    for (const FilePart& part : parts_) sum += part.written;
    return sum;
}

void PartTable::AddWritten(int part, int64_t bytes) {
    std::lock_guard lock(mutex_);
    parts_[part].written += bytes;
}

void PartTable::Confirm(int part) {
    std::lock_guard lock(mutex_);
    if (part >= 0) parts_[part].confirmed = true;
}

void PartTable::AwaitHeader(int part, int64_t silentAfterNs) {
    std::lock_guard lock(mutex_);
    if (part < 0) return;
    parts_[part].silentAfterNs = silentAfterNs;
    parts_[part].awaitingHeader = true;
}

void PartTable::HeaderCame(int part, int64_t nowNs, int64_t silentAfterNs) {
    std::lock_guard lock(mutex_);
    if (part < 0) return;
    FilePart& p = parts_[part];
    p.lastByteNs = nowNs;
    p.replyStartNs = nowNs;
    p.replyStartAt = p.position;
    p.silentAfterNs = silentAfterNs;
    p.aheadAfter = 0;
    p.awaitingHeader = false;
}

void PartTable::Touch(int part, int64_t nowNs) {
    std::lock_guard lock(mutex_);
    if (part >= 0) parts_[part].lastByteNs = nowNs;
}

Range PartTable::NextRequest(int part, bool plain, const AskRule& rule, bool holderCloses) {
    std::lock_guard lock(mutex_);
    FilePart& p = parts_[part];
    p.askedEnd = plain ? p.end : AskEnd(p, rule);
    p.holderCloses = holderCloses;
    p.aheadAfter = 0;
    // Starts at position, not at the old askedEnd, so bytes asked for that never came are asked
    // for again.
    return {p.position, p.askedEnd};
}

std::optional<Range> PartTable::NextAhead(int part, int64_t at, int64_t replyEnd,
                                          const AskRule& rule, int64_t smallestLead) {
    std::lock_guard lock(mutex_);
    FilePart& p = parts_[part];
    // The next reply must be on its way before this one ends.
    const double leadSeconds = std::max(4 * rule.roundTripSeconds, kLeadAtLeastSeconds);
    const int64_t lead = std::max(smallestLead, static_cast<int64_t>(p.rate * leadSeconds));
    // A reply that does not end at askedEnd already has a request behind it or was cut, so at most
    // one goes ahead per reply. At 1,000,000 bytes a second and 1 ms the 20 ms floor applies:
    // nothing is sent until fewer than 20,000 bytes are left, or smallestLead if that is more.
    if (p.askedEnd >= p.end || replyEnd != p.askedEnd || replyEnd - at >= lead) return {};
    const Range next{p.askedEnd, AskEnd(p, rule)};
    p.askedEnd = next.to;
    p.aheadAfter = replyEnd;
    return next;
}

int64_t PartTable::KeepTo(int part, int64_t at, int64_t replyEnd) const {
    std::lock_guard lock(mutex_);
    const FilePart& p = parts_[part];
    // With the part cut at 600 and a reply up to 1000, a reader at 500 keeps up to 600 and one at
    // 600 gets 0.
    return at >= p.end ? 0 : std::min(replyEnd, p.end);
}

PartTable::Kept PartTable::Receive(int part, int n, double rate, int64_t nowNs) {
    std::lock_guard lock(mutex_);
    FilePart& p = parts_[part];
    Kept kept;
    // The end may have moved since the bytes were requested: of 1000 that came with 300 remaining,
    // 300 are kept. The lower bound turns a negative remainder into 0.
    kept.kept = static_cast<int>(std::clamp<int64_t>(p.Remaining(), 0, n));
    p.position += kept.kept;
    // A rate of 0 means not measured yet and leaves the value Take put there.
    if (rate > 0) p.rate = rate;
    p.lastByteNs = nowNs;
    kept.complete = p.Complete();
    return kept;
}

int64_t PartTable::TakeBack(int part, int64_t from) {
    std::lock_guard lock(mutex_);
    if (part < 0 || part >= static_cast<int>(parts_.size())) return 0;
    FilePart& p = parts_[part];
    p.aheadAfter = 0;
    if (from < p.start || p.position <= from) return 0;
    // From position 500 back to 300 returns 200. Fewer may have been counted as written, so that
    // sum stops at 0.
    const int64_t back = p.position - from;
    p.position = from;
    p.written = std::max<int64_t>(0, p.written - back);
    return back;
}

std::optional<int64_t> PartTable::StreamKeepTo(int part, int64_t at, int64_t replyEnd) const {
    std::lock_guard lock(mutex_);
    if (part < 0) return {};
    const FilePart& mine = parts_[part];
    if (mine.position != at || at >= mine.end) return {};
    return std::min(replyEnd, mine.end);
}

int64_t PartTable::AdoptStream(int& part, int64_t at, int64_t replyEnd, int64_t nowNs) {
    std::lock_guard lock(mutex_);
    if (part >= 0) {
        FilePart& mine = parts_[part];
        if (mine.start <= at && at < mine.end && at >= mine.position) return mine.position;
        mine.held = false;
        part = -1;
    }
    for (int i = 0; i < static_cast<int>(parts_.size()); ++i) {
        FilePart& p = parts_[i];
        if (at < p.start || at >= p.end) continue;
        // A part whose missing bytes begin before the stream's position is
        // passed by: the stream cannot go back for them.
        if (p.held || p.Complete() || p.position < at) return p.end;
        // Position may lie ahead of the stream: at 120 in a part that has reached 150, the stream
        // takes the part and reads past 30 bytes first.
        p.held = true;
        p.askedEnd = p.end;
        p.lastByteNs = nowNs;
        part = i;
        return p.position;
    }
    // No part covers this offset, so the rest of the reply is only read past.
    return replyEnd;
}

bool PartTable::Take(int& part, const ScheduleView& view, double rate, bool& raced, bool freeOnly) {
    std::lock_guard lock(mutex_);
    // The old part is let go before the search, under the same lock, so a false return leaves the
    // caller holding nothing.
    if (part >= 0) parts_[part].held = false;
    part = -1;
    raced = false;
    int taken = -1;
    if (rangesRefused_ || plainOnly_ || freeOnly) {
        // One plain reply at a time reads the file; others would only read
        // the same bytes again.
        taken = FirstFreePart(parts_);
        if (taken >= 0) {
            parts_[taken].held = true;
            // Drops any reach left from an earlier holder; AskEnd would otherwise count the next
            // request from there.
            parts_[taken].askedEnd = parts_[taken].position;
        }
    } else {
        const Taken t = TakePart(parts_, view);
        taken = t.part;
        raced = t.race;
    }
    if (taken < 0) return false;
    part = taken;
    parts_[taken].aheadAfter = 0;
    parts_[taken].lastByteNs = view.nowNs;
    // The taker's own rate replaces the last holder's, so the first request is sized for the
    // connection that sends it.
    parts_[taken].rate = rate;
    return true;
}

int PartTable::TakeForNew(const ScheduleView& view) {
    std::lock_guard lock(mutex_);
    if (rangesRefused_ || plainOnly_) return -1;
    const Taken taken = TakePart(parts_, view);
    // TakePart has marked the part held under this same lock, so two new connections cannot start
    // on one part.
    if (taken.part >= 0) parts_[taken.part].lastByteNs = view.nowNs;
    return taken.part;
}

void PartTable::GiveBack(int& part) {
    std::lock_guard lock(mutex_);
    if (part >= 0) {
        FilePart& p = parts_[part];
        p.held = false;
        p.confirmed = false;
        // Bytes requested but not received count as unasked again, so the next holder's request
        // covers them.
        p.askedEnd = p.position;
        p.aheadAfter = 0;
    }
    part = -1;
}

int64_t PartTable::Leave(int& part, const void* connection) {
    std::lock_guard lock(mutex_);
    int64_t reached = 0;
    if (part >= 0 && part < static_cast<int>(parts_.size())) {
        FilePart& p = parts_[part];
        reached = p.position;
        p.held = false;
        p.confirmed = false;
        p.askedEnd = p.position;
        p.aheadAfter = 0;
    }
    part = -1;
    // Frees the streaming place only if this connection has it; another's claim stays.
    if (streamer_ == connection) streamer_ = nullptr;
    return reached;
}

bool PartTable::RangesOut() const {
    std::lock_guard lock(mutex_);
    return rangesRefused_ || plainOnly_;
}

bool PartTable::RangesRefused() const {
    std::lock_guard lock(mutex_);
    return rangesRefused_;
}

void PartTable::RefuseRanges() {
    std::lock_guard lock(mutex_);
    rangesRefused_ = true;
}

void PartTable::RangedCut() {
    std::lock_guard lock(mutex_);
    // Cut, cut, whole, cut leaves the count at 1, since RangedWhole resets it. Once plainOnly_ is
    // set, a later whole reply does not clear it.
    if (++rangedCuts_ >= kRangedCutsBeforePlain) plainOnly_ = true;
}

void PartTable::RangedWhole() {
    std::lock_guard lock(mutex_);
    rangedCuts_ = 0;
}

bool PartTable::WorkLeft() const {
    std::lock_guard lock(mutex_);
    // False with ranges out even while bytes are missing: those are left to the one connection
    // that streams.
    return !AllCompleteLocked() && !rangesRefused_ && !plainOnly_;
}

bool PartTable::MayStream(const void* connection) {
    std::lock_guard lock(mutex_);
    if (!rangesRefused_ && !plainOnly_) return true;
    // The first caller with ranges out claims the place and keeps it until its Leave. The pointer
    // is only compared, never followed, so a connection must leave before it is destroyed or the
    // place stays taken.
    if (streamer_ != nullptr && streamer_ != connection) return false;
    streamer_ = connection;
    return true;
}

}  // namespace tavelo::engine
