#include "download/part_schedule.h"

#include <algorithm>
#include <cmath>

namespace tavelo::engine {

namespace {

constexpr int64_t kWindowNs = 50'000'000;
constexpr int64_t kFirstEstimateBytes = int64_t{16} * 1024;
// A cut into asked bytes only pays when the holder is this much slower: a
// working connection's rate swings by a few times on a lossy path, and each
// race costs what the holder's server has sent on.
constexpr double kRaceSlower = 8.0;
// A range already raced is raced again only for a holder that alone would
// take longer than this over its rest: a trickle, not a slow path.
constexpr double kRaceAgainAfterSeconds = 30.0;
// A reply's rate tells a slow holder, or a trickle, only after this long: a
// working connection repairing a loss, or losing its share of a full link
// for a moment, reads a few times slower than the others for some hundred
// milliseconds, and a race then costs the bytes its server has sent on.
constexpr int64_t kSlowSeenAfterNs = 1'000'000'000;
// After this long a holder is taken to be at most as fast as its current
// reply has been: the connection's rate carries the replies before it, and
// a reply that trickles from the start would otherwise keep a fast figure
// for seconds, and a cut that leaves its holder a long wait.
constexpr int64_t kReplyRateSeenAfterNs = 250'000'000;
constexpr double kRaceGainAtLeast = 0.2;  // seconds
// What a raced holder's server has sent on past the cut by the time the
// holder drops its socket: its socket buffers and the bytes under way. A
// working holder is raced only when the time won outweighs these bytes.
constexpr double kRaceWasteBytes = 4.0 * 1024 * 1024;

struct Cut {
    int part = -1;
    int64_t at = 0;
    double gain = 0;
    bool race = false;
    // A race for slowness or silence: the range is not raced again. A cut into
    // a reply that ends its connection anyway is how such parts are shared.
    bool once = false;
};

double OthersRate(const std::vector<FilePart>& parts, int except) {
    double sum = 0;
    int n = 0;
    for (int i = 0; i < static_cast<int>(parts.size()); ++i) {
        if (i == except || parts[i].rate <= 0) continue;
        sum += parts[i].rate;
        ++n;
    }
    return n == 0 ? 0 : sum / n;
}

// The holder's rate: its connection's, but no more than its current reply's
// own once that has brought bytes for a while. The reply's rate runs to its
// last byte: a silence (a loss the holder's TCP is still repairing on a long
// path) is judged as silence, by the holder's own limit, not as a slow
// reply whose every byte in flight a race throws away.
double HolderRate(const FilePart& p) {
    const int64_t ran = p.lastByteNs - p.replyStartNs;
    if (p.replyStartNs == 0 || ran < kReplyRateSeenAfterNs || p.rate <= 0) return p.rate;
    const double reply = static_cast<double>(std::max<int64_t>(p.position - p.replyStartAt, 0)) *
                         1e9 / static_cast<double>(ran);
    return std::min(p.rate, reply);
}

// A held part as a cut sees it.
struct Holding {
    const FilePart& part;
    int index;
    int64_t asked;  // the end of what the holder has asked for, within the part
    double holder;  // the holder's rate in bytes a second; 0: stalled or not measured
    double taker;   // the taker's, as the other connections go
    int64_t nowNs;

    // Seconds the holder alone takes over its rest.
    double Alone() const { return static_cast<double>(part.Remaining()) / holder; }
    // Seconds until holder and taker are both done with the part cut at `at`.
    double FinishedBy(int64_t at, double firstByteDelay) const {
        return std::max(static_cast<double>(at - part.position) / holder,
                        firstByteDelay + static_cast<double>(part.end - at) / taker);
    }
    // Below this a cut would throw away bytes the holder has: those since
    // its request sent ahead went out hold only once the next reply's head
    // follows the reply it reads.
    int64_t Lowest() const {
        return part.aheadAfter > 0 ? std::max(part.position, part.aheadAfter + 1) : part.position;
    }
    // Far slower than the others over its current reply's first second at
    // least: worth the bytes a race sends twice.
    bool FarSlower() const {
        return holder * kRaceSlower < taker && part.replyStartNs != 0 &&
               nowNs - part.replyStartNs >= kSlowSeenAfterNs;
    }
    // A raced range's holder that trickles, measured over a while.
    bool Trickles(double alone) const { return alone > kRaceAgainAfterSeconds && FarSlower(); }
};

// A silent holder gives up all it has left, whatever the rates, but for the
// reply it reads behind a request sent ahead: that much it finishes when it
// wakes (a loss repaired late), or asks again itself after its own limit.
Cut CutSilent(const Holding& h, double silent) {
    const FilePart& p = h.part;
    if (h.Lowest() >= p.end) return {};
    Cut cut{h.index, h.Lowest(), silent};
    cut.race = cut.at < h.asked || p.holderCloses;
    cut.once = cut.race;
    if (cut.race && p.raced) return {};
    return cut;
}

// Nothing measured yet: halve what the holder has not asked for.
Cut CutUnmeasured(const Holding& h) {
    const FilePart& p = h.part;
    Cut cut{h.index, h.asked + (p.end - h.asked) / 2};
    if (p.end - cut.at < kSmallestPiece * 2) return {};
    cut.gain = 1e-9 * static_cast<double>(p.end - cut.at);
    return cut;
}

// Where both finish together:
// (at - position) / holder = delay + (end - at) / taker.
int64_t MeetingPoint(const Holding& h, double firstByteDelay) {
    const FilePart& p = h.part;
    const double at = (firstByteDelay + static_cast<double>(p.end) / h.taker +
                       static_cast<double>(p.position) / h.holder) /
                      (1 / h.holder + 1 / h.taker);
    return std::clamp(static_cast<int64_t>(std::ceil(at)), p.position, p.end);
}

// Too little to cut, but a far slower holder would still take long over it
// (one cut at an estimate made before it slowed leaves such a rest): its
// whole rest is raced.
Cut RaceWholeRest(const Holding& h, double firstByteDelay) {
    const FilePart& p = h.part;
    const double alone = h.Alone();
    if ((p.raced && !h.Trickles(alone)) || !h.FarSlower()) return {};
    Cut cut{h.index, h.Lowest(), alone - h.FinishedBy(h.Lowest(), firstByteDelay)};
    if (cut.at >= p.end || cut.gain <= kRaceGainAtLeast) return {};
    cut.race = true;
    cut.once = true;
    return cut;
}

// Bytes already asked for would come twice: only for a holder whose
// connection ends there anyway, or one far slower, by more than the time the
// bytes sent twice take. Otherwise the cut moves up to what was asked.
Cut CutIntoAsked(const Holding& h, Cut cut, double alone, double firstByteDelay) {
    const FilePart& p = h.part;
    if (h.FarSlower() && cut.at < h.Lowest()) {
        cut.at = h.Lowest();
        cut.gain =
            p.end - cut.at < kSmallestPiece ? 0 : alone - h.FinishedBy(cut.at, firstByteDelay);
    }
    const double wasted = std::min(static_cast<double>(h.asked - cut.at), kRaceWasteBytes);
    const bool slow = h.FarSlower() && cut.gain > std::max(kRaceGainAtLeast, wasted / h.taker);
    if (slow && (!p.raced || h.Trickles(alone))) {
        cut.race = true;
        cut.once = true;
    } else if (p.holderCloses) {
        cut.race = true;
    } else {
        cut.at = h.asked;
        if (p.end - cut.at < kSmallestPiece) return {};
        cut.gain = 1e-9 * static_cast<double>(p.end - cut.at);
    }
    return cut;
}

Cut Consider(const std::vector<FilePart>& parts, int index, const ScheduleView& view) {
    const FilePart& p = parts[index];
    const double silent = static_cast<double>(view.nowNs - p.lastByteNs) / 1e9;
    double silentAfter =
        p.silentAfterNs > 0 ? static_cast<double>(p.silentAfterNs) / 1e9 : view.silentAfter;
    if (p.awaitingHeader)
        silentAfter = std::max(silentAfter, static_cast<double>(view.takerHeaderWaitNs) / 1e9);
    const bool stalled = p.lastByteNs != 0 && silent > silentAfter;
    Holding h{p,
              index,
              std::clamp(p.askedEnd, p.position, p.end),
              stalled ? 0 : HolderRate(p),
              OthersRate(parts, index),
              view.nowNs};
    if (h.taker <= 0) h.taker = h.holder;
    if (stalled) return CutSilent(h, silent);
    if (h.holder <= 0) return CutUnmeasured(h);
    if (h.taker <= 0) return {};
    Cut cut{index, MeetingPoint(h, view.firstByteDelay)};
    if (p.end - cut.at < kSmallestPiece) return RaceWholeRest(h, view.firstByteDelay);
    const double alone = h.Alone();
    const double together = view.firstByteDelay + static_cast<double>(p.end - cut.at) / h.taker;
    cut.gain = alone - together;
    if (cut.gain <= 0) return {};
    if (cut.at < h.asked) return CutIntoAsked(h, cut, alone, view.firstByteDelay);
    return cut;
}

}  // namespace

Taken TakePart(std::vector<FilePart>& parts, const ScheduleView& view) {
    const int free = FirstFreePart(parts);
    if (free >= 0) {
        parts[free].held = true;
        parts[free].askedEnd = parts[free].position;
        parts[free].silentAfterNs = view.takerHeaderWaitNs;
        parts[free].awaitingHeader = true;
        return {free, false};
    }
    Cut best;
    for (int i = 0; i < static_cast<int>(parts.size()); ++i) {
        if (!parts[i].held || parts[i].Complete()) continue;
        const Cut cut = Consider(parts, i, view);
        if (cut.part >= 0 && cut.gain > best.gain) best = cut;
    }
    if (best.part < 0) return {};
    FilePart& old = parts[best.part];
    FilePart piece{best.at, old.end, best.at};
    piece.held = true;
    piece.askedEnd = best.at;
    piece.rate = 0;
    piece.silentAfterNs = view.takerHeaderWaitNs;
    piece.awaitingHeader = true;
    if (best.once) {
        old.raced = true;
        piece.raced = true;
    }
    old.end = best.at;
    parts.push_back(piece);
    return {static_cast<int>(parts.size()) - 1, best.race};
}

void RateMeter::ReplyBegan(int64_t nowNs) {
    const int64_t active = windowBytes_ > 0 ? std::max<int64_t>(lastNs_ - windowStartNs_, 0) : 0;
    windowStartNs_ = nowNs - active;
}

void RateMeter::Add(int64_t bytes, int64_t nowNs) {
    windowBytes_ += bytes;
    lastNs_ = nowNs;
    const int64_t span = nowNs - windowStartNs_;
    // A first estimate comes once a few segments are in, so that a part done
    // in one burst still leaves a rate.
    const bool first = rate_ <= 0 && windowBytes_ >= kFirstEstimateBytes;
    if (span <= 0 || (span < kWindowNs && !first)) return;
    const double measured = static_cast<double>(windowBytes_) * 1e9 / static_cast<double>(span);
    rate_ = rate_ <= 0 ? measured : (rate_ + measured) / 2;
    windowStartNs_ = nowNs;
    windowBytes_ = 0;
}

}  // namespace tavelo::engine
