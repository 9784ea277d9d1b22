// The parts of a task's file, who holds which, and whether ranges still
// work, behind a lock of their own: connections take, cut, give back and
// finish parts only through these operations. A connection names its part
// by index (-1: none); indices stay valid, since a cut appends the new piece.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "download/part_plan.h"
#include "download/part_schedule.h"

namespace tavelo::engine {

// How far a part's next request reaches.
struct AskRule {
    bool wholeRest = false;  // the server closes after each reply or limits requests
    double roundTripSeconds = 0.001;
};

// The end of the next request for a part: a few round trips' worth, within
// bounds, or the whole rest.
int64_t AskEnd(const FilePart& part, const AskRule& rule);

struct Range {
    int64_t from = 0;
    int64_t to = 0;  // one past the last byte
};

class PartTable {
  public:
    // The plan after the first reply; part 0 (if any) is the first
    // connection's, which has asked for bytes up to firstAskedEnd.
    void Plan(std::vector<FilePart> parts, int64_t firstAskedEnd, bool firstCloses, int64_t nowNs);
    int Count() const;
    bool AllComplete() const;
    bool Complete(int part) const;
    // Position and end of a part.
    Range Span(int part) const;
    // Whether the part (if any) ends at or before the offset.
    bool EndsBy(int part, int64_t offset) const;
    int64_t Written() const;
    void AddWritten(int part, int64_t bytes);
    // A valid reply to the part's request has come.
    void Confirm(int part);
    // The part's holder awaits a reply header: it counts as stalled only
    // after silentAfterNs, its own connection's wait.
    void AwaitHeader(int part, int64_t silentAfterNs);
    // A reply header came (a sign of life); silence inside its body counts
    // as a stall after silentAfterNs.
    void HeaderCame(int part, int64_t nowNs, int64_t silentAfterNs);
    // Its holder's silence counts from now (a request has just gone out).
    void Touch(int part, int64_t nowNs);

    // The next request of a held part: from its position to the ask's end
    // (all of it with plain replies, where the request names no range).
    Range NextRequest(int part, bool plain, const AskRule& rule, bool holderCloses);
    // The request to send ahead on a kept-alive socket whose reply runs
    // from `at` to replyEnd, once less than four round trips' worth (20 ms'
    // at least) is left.
    std::optional<Range> NextAhead(int part, int64_t at, int64_t replyEnd, const AskRule& rule,
                                   int64_t smallestLead);
    // How far a ranged reply at `at` still goes into the part: 0 when the
    // part was cut below `at`.
    int64_t KeepTo(int part, int64_t at, int64_t replyEnd) const;
    // n bytes came at the part's position; kept says how many are still its
    // own (another connection may have taken the end meanwhile).
    struct Kept {
        int kept = 0;
        bool complete = false;
    };
    Kept Receive(int part, int n, double rate, int64_t nowNs);
    // Bytes from `from` on were counted before they were known to be the
    // part's: they go back (position and written); returns how many.
    int64_t TakeBack(int part, int64_t from);

    // A plain reply's stream at `at`: where it goes in the connection's part
    // (the keep end) when that part is still waiting for exactly it.
    std::optional<int64_t> StreamKeepTo(int part, int64_t at, int64_t replyEnd) const;
    // The stream moves into whatever part holds its next byte when nobody
    // holds it and it still needs that byte; returns the offset up to which
    // the stream is only read past (at itself when its bytes are kept).
    int64_t AdoptStream(int& part, int64_t at, int64_t replyEnd, int64_t nowNs);

    // A connection's next part: a free one, or (unless freeOnly) a cut from
    // a held one, a race when raced is set. False when there is nothing to
    // take.
    bool Take(int& part, const ScheduleView& view, double rate, bool& raced, bool freeOnly = false);
    // The part a new connection starts on, -1 for none (with ranges out
    // there is nothing for a further connection).
    int TakeForNew(const ScheduleView& view);
    // The connection lets its part go; another takes it from its position.
    void GiveBack(int& part);
    // The connection ends: its part goes back and it no longer streams;
    // returns the position it reached.
    int64_t Leave(int& part, const void* connection);

    // Ranges: refused (a ranged request got the whole file), or given up
    // after ranged replies kept breaking before their bodies.
    bool RangesOut() const;
    bool RangesRefused() const;
    void RefuseRanges();
    // A ranged reply broke right after its header; enough of them in a row
    // turn to plain replies.
    void RangedCut();
    void RangedWhole();
    // Whether parts are left that a connection could still take.
    bool WorkLeft() const;
    // With ranges out one connection reads plain replies: false when it is
    // another than this one.
    bool MayStream(const void* connection);

  private:
    mutable std::mutex mutex_;
    std::vector<FilePart> parts_;
    bool rangesRefused_ = false;
    bool plainOnly_ = false;
    int rangedCuts_ = 0;
    const void* streamer_ = nullptr;

    bool AllCompleteLocked() const;
};

}  // namespace tavelo::engine
