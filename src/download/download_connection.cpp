// One connection of a download task: its course from the first request (the
// size, the plan, the file) through bounded ranged requests on a kept-alive
// socket to its end, in three steps repeated: the next request, the reply's
// header, and what follows the body. The bodies are written into the
// file up to their announced ends. Every attempt's end goes through the
// connection's retry policy.
#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>

#include "base/log.h"
#include "download/connection_retry.h"
#include "download/connection_timings.h"
#include "download/connection_wire.h"
#include "download/download_task.h"
#include "download/file_preparation.h"
#include "download/http_request.h"
#include "download/part_schedule.h"
#include "download/part_taking.h"
#include "download/reply_reading.h"
#include "download/request_sending.h"
#include "net/redirect_rules.h"

namespace tavelo::engine {

namespace {

constexpr int kBufferSize = 20480;
// The first request asks for this much: enough for a small file, little
// enough that the other connections share the rest of a large one.
constexpr int64_t kFirstAsk = int64_t{256} * 1024;
constexpr auto kIdleLook = std::chrono::milliseconds(20);
constexpr int kSliceMs = 100;
constexpr auto kSliceTolerance = std::chrono::milliseconds(2);

enum class Body { kDone, kCut, kNetwork, kStalled, kStopped };
// What a step leaves: the loop starts over, the body is read, or the
// connection ends (normally, or failed or stopped).
enum class Step { kAgain, kBody, kEnded, kFailed };

using Kind = ConnectionEvent::Kind;

// A connection event; for parts, the part's bounds.
ConnectionEvent Event(Kind kind, const Connection& connection, int64_t position = 0,
                      int64_t partEnd = 0) {
    ConnectionEvent event;
    event.kind = kind;
    event.connection = connection.number;
    event.position = position;
    event.partEnd = partEnd;
    return event;
}

Step Continue(bool goOn) {
    return goOn ? Step::kAgain : Step::kFailed;
}

class Course {
  public:
    Course(DownloadTask& task, Connection& connection)
        : task_(task),
          connection_(connection),
          wire_(task.parts, task.doneLength, connection),
          target_(BaseTarget(task)),
          retry_{RetryPolicy(task.request.maxTries, task.request.retryWaitMs)},
          stallNs_(timings_.BodySilenceNs(ReceiveTimeoutNs(task))) {
        meter_.ReplyBegan(NowNs());
        retry_.answered = !connection.first;
    }

    // True when the connection ends normally.
    bool Run() {
        if (connection_.first) {
            if (!OpenFirst()) return false;
            if (connection_.part < 0) return true;  // an empty file
            Announce();
        }
        for (;;) {
            if (task_.stop) return false;
            if (!wire_.inBody) {
                Step step = NextRequest();
                if (step == Step::kBody) step = AwaitReply();
                if (step == Step::kAgain) continue;
                if (step != Step::kBody) return step == Step::kEnded;
            }
            const Step step = AfterBody(ReceiveBody());
            if (step == Step::kEnded || step == Step::kFailed) return step == Step::kEnded;
        }
    }

  private:
    bool OpenFirst();
    bool TakeFirstReply(const ReplyHeader& reply, bool emptyFile);
    Step NextRequest();
    Step AwaitReply();
    Step AfterNoReply(Opened opened, bool reused, bool ahead);
    Step Redirected(const ReplyHeader& reply);
    Body ReceiveBody();
    Step AfterBody(Body body);
    void AfterWholeBody(const AttemptEnd& end);
    bool AfterBrokenBody(const AttemptEnd& end);

    bool Retry(const AttemptEnd& end, const TaskFailure& reason) {
        return AfterAttempt(RetryScopeOf(task_), connection_, retry_, end, reason);
    }
    bool RetrySocket(bool stale) {
        return AfterSocketFailure(RetryScopeOf(task_), connection_, retry_, wire_.socket, stale);
    }
    // After a failed attempt the next one starts from the address as given,
    // not from where a redirect led.
    void BackToBase() {
        target_ = BaseTarget(task_);
        redirects_ = 0;
    }
    void Announce() {
        const Range part = task_.parts.Span(connection_.part);
        task_.PostConnection(Event(announced_ ? Kind::kFurtherPart : Kind::kFirstPart, connection_,
                                   part.from, part.to));
        announced_ = true;
    }
    // A connection's bytes on their way into the file.
    struct BodyBuffer {
        char bytes[kBufferSize];
        int used = 0;
        int64_t start = 0;  // the file offset of bytes[0]
    };
    void Flush(BodyBuffer& buffer);
    // A reply header came this long after its request on an idle socket.
    void Timed(int64_t tookNs) {
        timings_.HeaderCame(tookNs);
        task_.server.HeaderTook(tookNs);
        stallNs_ = std::max(stallNs_, timings_.BodySilenceNs(ReceiveTimeoutNs(task_)));
    }
    int64_t HeaderWaitNs() const {
        return timings_.HeaderWaitNs(ReceiveTimeoutNs(task_), task_.server.SlowestHeaderNs());
    }
    // A reply's body follows its header: the holder's silence and its rate
    // count from here. The wait for the header (the connect, the request, a
    // server slow to begin) is no transfer time: a rate over it would have a
    // server slow to answer taken for one slow to send, and raced.
    void ReplyBegan() {
        const int64_t now = NowNs();
        meter_.ReplyBegan(now);
        task_.parts.HeaderCame(connection_.part, now, stallNs_ / 2);
    }
    // The part's holder awaits a reply header: it may be silent as long as
    // its own server showed it needs before anybody races it.
    void AwaitingHeader() { task_.parts.AwaitHeader(connection_.part, HeaderWaitNs()); }
    bool Destine(BodyBuffer& buffer, int64_t& keepTo, int64_t& skipTo);
    int AskSize(const BodyBuffer& buffer, int64_t limit, bool skipping) const;
    bool Keep(BodyBuffer& buffer, int n, int64_t now);
    // A busy status as an attempt: the wait the server names, or, while it
    // still serves the task's other requests, the task's request spacing.
    AttemptEnd BusyEnd(const ReplyHeader& reply) {
        AttemptEnd end;
        end.retryAfterMs = RetryAfterMs(reply, static_cast<int64_t>(std::time(nullptr)));
        const int64_t pauseNs = int64_t{task_.request.retryWaitMs} * 1'000'000;
        if (task_.retryGate.GainedSince(NowNs() - pauseNs)) {
            end.spacingMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                task_.server.Spacing().Interval())
                                .count();
        }
        return end;
    }
    // Once the server has said it is busy, requests keep the task's
    // spacing; the part's silence counts from the request, not the wait.
    bool AwaitTurn() {
        if (!SleepUnlessStopped(task_.stop, task_.server.Spacing().Next(Clock::now())))
            return false;
        if (connection_.part >= 0) task_.parts.Touch(connection_.part, NowNs());
        return true;
    }

    DownloadTask& task_;
    Connection& connection_;
    Wire wire_;
    Target target_;
    RateMeter meter_;
    ConnectionRetry retry_;
    int redirects_ = 0;
    ConnectionTimings timings_;  // before stallNs_, which starts from it
    int64_t stallNs_;
    bool freshFailed_ = false;  // the last request on a new socket broke too
    bool announced_ = false;
    int64_t kept_ = 0;  // bytes of the file the current reply brought
};

// Writes the buffered bytes into the file at their offset.
void Course::Flush(BodyBuffer& buffer) {
    if (buffer.used == 0) return;
    if (!task_.file.output.WriteAt(buffer.start, buffer.bytes, buffer.used)) {
        // A full disk: a file error, which ends the task as a failure.
        task_.Log("no room on the disk for the file");
        task_.failure.FailWith(FailureReason::kDiskFull);
        buffer.used = 0;
        return;
    }
    task_.parts.AddWritten(connection_.part, buffer.used);
    buffer.start += buffer.used;
    buffer.used = 0;
}

// The first request: redirects, the size, the validators, the plan and the
// file. Leaves the first reply's body on the wire.
bool Course::OpenFirst() {
    // Bounded, so that the server stops there while the others take the
    // rest; through a proxy the request has no Range line at all.
    Asked first = ViaProxy(task_) ? Asked{} : Asked{0, kFirstAsk};
    bool refused = false;
    for (;;) {
        ReplyHeader reply;
        Opened opened = Opened::kNetwork;
        if (!AwaitTurn()) return false;
        if (Connect(wire_, target_, task_.request.connectTimeoutMs, task_.stop) &&
            Send(RequestSettingsOf(task_), wire_, target_, first)) {
            const int64_t sentNs = wire_.sentNs;
            opened =
                ReadHeader(task_.server, task_.stop, wire_, reply, task_.request.receiveTimeoutMs);
            if (opened == Opened::kOk) Timed(NowNs() - sentNs);
        }
        if (opened == Opened::kStopped) return false;
        if (opened == Opened::kNetwork) {
            wire_.Close();
            BackToBase();
            if (!RetrySocket(false)) return false;
            continue;
        }
        if (opened != Opened::kOk) return FailOpened(task_.failure, opened);
        if (kDownloadRedirects.Follows(reply.status)) {
            if (!FollowRedirect(RequestSettingsOf(task_), task_.failure, target_, reply,
                                redirects_))
                return false;
            continue;
        }
        if (IsBusy(reply.status)) {
            wire_.Close();
            task_.server.Busy();
            if (!Retry(BusyEnd(reply), {FailureReason::kStatus, reply.status})) return false;
            BackToBase();
            continue;
        }
        const Refused refusal = refused ? Refused::kFinal : AfterRefusedFirstRange(reply, first);
        refused = refused || reply.status == 416;
        if (refusal == Refused::kAskAgain) continue;
        return TakeFirstReply(reply, refusal == Refused::kEmptyFile);
    }
}

// The first reply that will do: the size, the plan, the file and the starts
// of the other connections.
bool Course::TakeFirstReply(const ReplyHeader& reply, bool emptyFile) {
    int64_t total = 0;
    if (emptyFile) {
        retry_.answered = true;
        wire_.Close();
        if (!PrepareFile(task_.file, task_.listener.get(), task_.failure, 0)) return false;
        task_.PostTotalSize(0);
        return true;  // no part: the file is complete
    }
    if (reply.status != 200 && reply.status != 206)
        return task_.failure.Set(FailureReason::kStatus, reply.status);
    if (reply.status == 200) {
        if (!reply.contentLength) return task_.failure.Set(FailureReason::kNoLength);
        total = *reply.contentLength;
    } else {
        // A range to a request without one: the size is the range's total.
        if (!RangeReplyFits(reply, 0, 0)) {
            task_.Log("a 206 without a usable Content-Range");
            return task_.failure.Set(FailureReason::kBadRange);
        }
        total = *reply.rangeTotal;
    }
    if (total > INT32_MAX) return task_.failure.Set(FailureReason::kFileTooLarge);
    retry_.answered = true;
    task_.total = total;
    if (reply.closes) task_.server.Closes();
    if (AcceptBody(ReplyChecksOf(task_), wire_, reply) != Accepted::kBody) return false;
    const bool refusesRanges = task_.parts.RangesRefused();
    task_.parts.Plan(
        refusesRanges || wire_.stream
            ? PlanParts(total, 1)
            // A server that sends on past what was asked
            // still gets the rest asked of other connections;
            // this one drops its socket at its part's end.
            : PlanPartsAfterFirst(total, task_.request.connections, std::min(wire_.end, kFirstAsk)),
        wire_.end, reply.closes, NowNs());
    const int parts = task_.parts.Count();
    if (parts > 0) {
        connection_.part = 0;
        ReplyBegan();
    }
    wire_.keptAlive = !reply.closes;
    if (!PrepareFile(task_.file, task_.listener.get(), task_.failure, total)) return false;
    task_.PostTotalSize(total);
    const int further = parts - 1;
    if (further > 0 && !refusesRanges) {
        std::lock_guard lock(task_.connectionsMutex);
        ++task_.pendingStarts;
        TaskMessage start{TaskMessage::Kind::kStartConnections};
        start.count = further;
        task_.Post(start);
    }
    return true;
}

// A part to work on, and its request on the wire: kBody goes on to the reply.
Step Course::NextRequest() {
    bool partDone = connection_.part < 0 || task_.parts.Complete(connection_.part);
    if (partDone && connection_.part >= 0 && !wire_.asked.empty()) {
        // Asked for bytes that are not ours; unconfirmed bytes of the part
        // go back to it.
        wire_.Close();
        partDone = task_.parts.Complete(connection_.part);
    }
    if (partDone) {
        // The task ends as soon as the file is complete (after this
        // connection's end event).
        if (connection_.part >= 0 && task_.parts.AllComplete()) return Step::kEnded;
        while (!TakeWork(task_.parts, connection_.part, MeasuresOf(task_), HeaderWaitNs(), wire_,
                         meter_, task_.stop)) {
            // Nothing to take now: while others still hold parts, stay to
            // race a slow one or to take a part given back.
            if (!task_.parts.WorkLeft()) return task_.stop ? Step::kFailed : Step::kEnded;
            if (!SleepUnlessStopped(task_.stop, Clock::now() + kIdleLook)) return Step::kFailed;
        }
        Announce();
    } else if (!announced_) {
        Announce();
    }
    if (!wire_.asked.empty()) return Step::kBody;  // sent ahead, or again after a redirect
    const bool plain = task_.parts.RangesOut();
    const Range range = task_.parts.NextRequest(
        connection_.part, plain, AskRuleOf(MeasuresOf(task_)), task_.server.ClosesConnections());
    const Asked asked = plain ? Asked{} : Asked{range.from, range.to};
    if (!AwaitTurn()) return Step::kFailed;
    const bool reuse = wire_.socket.IsOpen() && wire_.keptAlive;
    if (!reuse && !Connect(wire_, target_, task_.request.connectTimeoutMs, task_.stop)) {
        BackToBase();
        return Continue(RetrySocket(false));
    }
    if (!Send(RequestSettingsOf(task_), wire_, target_, asked)) {
        wire_.Close();
        // On a kept-alive socket: the server closed it while it was idle.
        return Continue(RetrySocket(reuse));
    }
    return Step::kBody;
}

// No usable reply header: a request sent ahead that went unanswered turns
// sending ahead off, a kept-alive socket the server closed is tried anew at
// once, and any other failure is an attempt.
Step Course::AfterNoReply(Opened opened, bool reused, bool ahead) {
    if (ahead && opened == Opened::kNetwork &&
        wire_.socket.Failure() == SocketFailure::kReceiveTimedOut) {
        task_.Log("a request sent ahead went unanswered: no more sending ahead");
        task_.server.RefusesPipelining();
    }
    wire_.Close();
    if (reused && !freshFailed_) {
        // A kept-alive socket may be closed by the server between requests:
        // asked again at once, once, on a new one.
        task_.Log("no reply on a kept-alive socket: asking again on a new one");
        freshFailed_ = true;
        AttemptEnd end;
        end.staleSocket = true;
        return Continue(Retry(end, {FailureReason::kConnectionClosed}));
    }
    if (opened != Opened::kNetwork) {
        FailOpened(task_.failure, opened);
        return Step::kFailed;
    }
    BackToBase();
    return Continue(RetrySocket(false));
}

// A redirect: the same request, on a new socket, to where it leads.
Step Course::Redirected(const ReplyHeader& reply) {
    if (!FollowRedirect(RequestSettingsOf(task_), task_.failure, target_, reply, redirects_))
        return Step::kFailed;
    const Asked again = wire_.asked.front();
    wire_.Close();
    wire_.redirected = true;
    if (!AwaitTurn()) return Step::kFailed;
    if (!Connect(wire_, target_, task_.request.connectTimeoutMs, task_.stop) ||
        !Send(RequestSettingsOf(task_), wire_, target_, again)) {
        wire_.Close();
        BackToBase();
        return Continue(RetrySocket(false));
    }
    return Step::kAgain;
}

// The reply header of the oldest request: redirects and busy statuses are
// dealt with here; kBody when a body of the file follows.
Step Course::AwaitReply() {
    const bool reused = wire_.keptAlive;
    ReplyHeader reply;
    // A reply to a request sent ahead may not come at all from a server that
    // does not take requests in a row.
    // The wait is this connection's own: a server slow to answer every
    // request is not taken for one that ignores the requests sent ahead.
    const bool ahead = reused && !wire_.redirected;
    const int wait =
        ahead ? static_cast<int>(HeaderWaitNs() / 1'000'000) : task_.request.receiveTimeoutMs;
    // Only a request sent while an earlier reply still came can tell that the
    // server ignores requests in a row; one on an idle kept-alive socket that
    // goes unanswered tells of a late server or a stale socket.
    const bool sentAhead = ahead && !wire_.asked.empty() && wire_.asked.front().ahead;
    const bool timed = wire_.timing;
    const int64_t sentNs = wire_.sentNs;
    AwaitingHeader();
    const Opened opened = ReadHeader(task_.server, task_.stop, wire_, reply, wait);
    if (opened == Opened::kStopped) return Step::kFailed;
    if (opened == Opened::kOk && timed) Timed(NowNs() - sentNs);
    if (opened != Opened::kOk) return AfterNoReply(opened, reused, sentAhead);
    freshFailed_ = false;
    wire_.redirected = false;
    if (kDownloadRedirects.Follows(reply.status)) return Redirected(reply);
    redirects_ = 0;
    if (IsBusy(reply.status)) {
        // The server limits what it answers: the part goes back for the
        // others, and later requests ask for more at once.
        wire_.Close();
        task_.server.Busy();
        task_.parts.GiveBack(connection_.part);
        BackToBase();
        task_.Log("status " + std::to_string(reply.status) + ": the part goes back");
        return Continue(Retry(BusyEnd(reply), {FailureReason::kStatus, reply.status}));
    }
    if (reply.status != 200 && reply.status != 206) {
        task_.failure.Set(FailureReason::kStatus, reply.status);
        return Step::kFailed;
    }
    if (reply.closes && reply.status == 206) task_.server.Closes();
    const Accepted accepted = AcceptBody(ReplyChecksOf(task_), wire_, reply);
    if (accepted == Accepted::kAskAgain) {
        wire_.Close();
        return Step::kAgain;
    }
    if (accepted != Accepted::kBody) return Step::kFailed;
    task_.server.Spacing().Served();
    task_.parts.Confirm(connection_.part);
    ReplyBegan();
    return Step::kBody;
}

// Where the body's next bytes go: into the part up to keepTo, or read past
// up to skipTo (a plain reply's stream over bytes that are not ours). False:
// the part was cut below the reply's position.
bool Course::Destine(BodyBuffer& buffer, int64_t& keepTo, int64_t& skipTo) {
    keepTo = wire_.end;
    skipTo = wire_.at;
    if (!wire_.stream) {
        // Cut below what was asked: the rest is another connection's now.
        keepTo = task_.parts.KeepTo(connection_.part, wire_.at, wire_.end);
        return keepTo != 0;
    }
    const auto mine = task_.parts.StreamKeepTo(connection_.part, wire_.at, wire_.end);
    if (mine) {
        keepTo = *mine;
        return true;
    }
    Flush(buffer);
    const int64_t from = task_.parts.AdoptStream(connection_.part, wire_.at, wire_.end, NowNs());
    buffer.start = wire_.at;
    if (from > wire_.at || connection_.part < 0) {
        skipTo = std::min(std::max(from, wire_.at + 1), wire_.end);
    } else {
        keepTo = task_.parts.KeepTo(connection_.part, wire_.at, wire_.end);
    }
    return true;
}

// How much one receive asks for: a block, the buffer's room, what is left
// before `limit`, and the connection's share of a speed limit.
int Course::AskSize(const BodyBuffer& buffer, int64_t limit, bool skipping) const {
    const int block = std::max(1, task_.request.receiveBlock);
    int ask =
        static_cast<int>(std::min<int64_t>({block, kBufferSize - buffer.used, limit - wire_.at}));
    if (task_.request.speedLimit > 0 && !skipping) {
        int active = 1;
        {
            std::lock_guard lock(task_.connectionsMutex);
            active = task_.active;
        }
        ask = std::min(ask, PacedShare(task_.request.speedLimit, active));
    }
    return std::max(ask, 1);
}

// Bytes received into the part: counted, reported, buffered. False when the
// part was cut below them (a ranged reply ends there).
bool Course::Keep(BodyBuffer& buffer, int n, int64_t now) {
    meter_.Add(n, now);
    // Another connection may have taken the end of the part while these
    // bytes came: they are its bytes now.
    const auto [kept, complete] = task_.parts.Receive(connection_.part, n, meter_.Rate(), now);
    wire_.at += n;
    if (kept > 0) {
        kept_ += kept;
        task_.retryGate.Gained(now);
    }
    task_.doneLength += kept;
    ConnectionEvent received = Event(Kind::kReceived, connection_);
    received.bytes = kept;
    task_.PostConnection(received);
    buffer.used += kept;
    if (kept < n) {
        Flush(buffer);
        buffer.start = wire_.at;
        if (!wire_.stream) return false;
    }
    if (buffer.used == kBufferSize || complete) Flush(buffer);
    return true;
}

// Reads the reply body into the connection's part, up to the reply's end.
Body Course::ReceiveBody() {
    BodyBuffer buffer;
    buffer.start = wire_.at;
    int64_t lastDataNs = NowNs();
    kept_ = 0;
    for (;;) {
        if (task_.stop || wire_.at >= wire_.end) {
            Flush(buffer);
            return task_.stop ? Body::kStopped : Body::kDone;
        }
        int64_t keepTo = 0;
        int64_t skipTo = 0;
        if (!Destine(buffer, keepTo, skipTo)) {
            Flush(buffer);
            return Body::kCut;
        }
        if (!wire_.stream && !SendAheadIfDue(RequestSettingsOf(task_), MeasuresOf(task_),
                                             task_.parts, connection_.part, wire_, target_)) {
            Flush(buffer);
            return Body::kNetwork;
        }
        const bool skipping = skipTo > wire_.at;
        const int ask = AskSize(buffer, skipping ? skipTo : keepTo, skipping);
        const int64_t quietNs = NowNs() - lastDataNs;
        const int sliceMs =
            static_cast<int>(std::clamp<int64_t>((stallNs_ - quietNs) / 1'000'000, 1, kSliceMs));
        const auto began = Clock::now();
        const int n = wire_.ReadBody(buffer.bytes + buffer.used, ask, sliceMs, task_.stop);
        // A wait that ran (about) its whole slice was quiet, not an error;
        // the socket's wait counts in whole milliseconds.
        if (n < 0 && !task_.stop &&
            Clock::now() - began >= std::chrono::milliseconds(sliceMs) - kSliceTolerance) {
            if (NowNs() - lastDataNs < stallNs_) continue;  // look at the part again
            Flush(buffer);
            return Body::kStalled;
        }
        if (n <= 0) {
            Flush(buffer);
            return task_.stop ? Body::kStopped : Body::kNetwork;
        }
        const int64_t now = NowNs();
        lastDataNs = now;
        wire_.replyBytes += n;
        if (skipping) {
            wire_.at += n;
            buffer.start = wire_.at;
            continue;
        }
        if (!Keep(buffer, n, now)) return Body::kCut;
        if (task_.request.speedLimit > 0 &&
            !SleepUnlessStopped(task_.stop, task_.pacing.After(n, task_.request.speedLimit))) {
            Flush(buffer);
            return Body::kStopped;
        }
    }
}

// A reply read to its end: the socket stays for the next request unless the
// server closes it or the requests behind no longer line up.
void Course::AfterWholeBody(const AttemptEnd& end) {
    wire_.inBody = false;
    wire_.asked.pop_front();
    wire_.sentNs = NowNs();
    if (wire_.closesAfter) {
        wire_.Close();
    } else {
        wire_.keptAlive = true;
        // A reply that ended before what was asked: the requests sent behind
        // it no longer line up with the part.
        if (!wire_.asked.empty() && wire_.at != wire_.asked.front().from) wire_.Close();
    }
    if (wire_.stream) wire_.Close();
    wire_.stream = false;
    if (end.gained) {
        Retry(end, {});
        task_.parts.RangedWhole();
    }
}

// A reply cut short: asked again at once for the rest when it brought bytes,
// else an attempt; ranged replies cut right after their header turn to one
// plain reply when they keep coming. False: the connection ends.
bool Course::AfterBrokenBody(const AttemptEnd& end) {
    const bool ranged = !wire_.asked.empty() && wire_.asked.front().Ranged();
    wire_.Close();
    if (end.gained) {
        LogF("download", "a reply cut after %lld bytes: asking again for the rest",
             static_cast<long long>(wire_.replyBytes));
        Retry(end, {});
        task_.parts.RangedWhole();
        return true;
    }
    if (ranged && wire_.replyBytes == 0) {
        task_.Log("a ranged reply cut after its header");
        task_.parts.RangedCut();
        return Retry(end, {FailureReason::kRangesRefused});
    }
    return RetrySocket(false);
}

// After a body: the socket kept or dropped, the attempt judged by whether
// it brought bytes, and the switch to plain replies.
Step Course::AfterBody(Body body) {
    AttemptEnd end;
    end.gained = kept_ > 0;
    switch (body) {
        case Body::kStopped:
            return Step::kFailed;
        case Body::kDone:
            AfterWholeBody(end);
            break;
        case Body::kCut:
            // The rest of the part is another connection's: not a failure.
            wire_.Close();
            if (end.gained) Retry(end, {});
            break;
        case Body::kStalled:
            LogF("download", "no data for %lld ms within a reply: asking again",
                 static_cast<long long>(stallNs_ / 1'000'000));
            wire_.Close();
            // The next silence is given longer.
            stallNs_ = std::min<int64_t>(stallNs_ * 2, ReceiveTimeoutNs(task_));
            if (!Retry(end, {FailureReason::kReceiveTimedOut})) return Step::kFailed;
            break;
        case Body::kNetwork:
            if (!AfterBrokenBody(end)) return Step::kFailed;
            break;
    }
    if (!wire_.inBody) {
        // Ranges are out: one connection goes on with plain requests; the
        // others give their parts back and end.
        if (!task_.parts.MayStream(&connection_)) return Step::kEnded;
        if (task_.parts.RangesOut() && !wire_.asked.empty()) wire_.Close();
    }
    return Step::kAgain;
}

}  // namespace

// No exception leaves the thread: one inside the connection's work (an
// allocation that failed, for one) ends the task as a failed download.
void RunConnection(DownloadTask& task, Connection& connection) {
    bool ended = false;
    try {
        task.PostConnection(Event(Kind::kStarted, connection));
        Course course(task, connection);
        ended = course.Run();
    } catch (...) {
        task.failure.FailWith(FailureReason::kInternalError);
    }
    task.retryGate.Leave(connection.number);
    const int64_t reached = task.parts.Leave(connection.part, &connection);
    try {
        task.PostConnection(Event(ended ? Kind::kEnded : Kind::kFailed, connection, reached));
    } catch (...) {
        task.failure.FailWith(FailureReason::kInternalError);
    }
    if (task.file.created && task.parts.AllComplete()) task.RequestFinish();
    std::lock_guard lock(task.connectionsMutex);
    --task.active;
    if (task.active == 0 && task.pendingStarts == 0) task.RequestFinish();
}

}  // namespace tavelo::engine
