// One connection of a download task: its course from the first request (the
// size, the plan, the file) through bounded ranged requests on a kept-alive
// socket (the next one sent before the current reply ends) to its end, and
// the reply bodies received into the mapped file up to their announced ends.
// The reply header, the sending, the part taking, the pauses and the file's
// preparation are files of their own.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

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

namespace engine {

namespace {

constexpr int kBufferSize = 20480;
// The first request asks for this much: enough for a small file, little
// enough that the other connections share the rest of a large one.
constexpr int64_t kFirstAsk = int64_t{256} * 1024;
constexpr int64_t kSmallestLead = int64_t{64} * 1024;
constexpr int kRangedCutsBeforePlain = 3;
constexpr auto kIdleLook = std::chrono::milliseconds(20);
constexpr int kSliceMs = 100;
constexpr auto kSliceTolerance = std::chrono::milliseconds(2);

enum class Body { kDone, kCut, kNetwork, kStalled, kStopped };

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

// Writes the buffered bytes into the file at their offset.
void Flush(DownloadTask& task, Connection& connection, const char* buffer, int& used,
           int64_t& bufferStart) {
    if (used == 0) return;
    if (!task.file.Reserve(bufferStart, used)) {
        // A full disk: a file error, which ends the task as a failure.
        task.Log("no room on the disk for the file");
        task.FailWith(FailureReason::kDiskFull);
        used = 0;
        return;
    }
    std::memcpy(task.file.Data() + bufferStart, buffer, static_cast<std::size_t>(used));
    std::lock_guard lock(task.partsMutex);
    task.parts[connection.part].written += used;
    bufferStart += used;
    used = 0;
}

int64_t ReceiveTimeoutNs(const DownloadTask& task) {
    return static_cast<int64_t>(task.request.receiveTimeoutMs) * 1'000'000;
}

// The part's holder awaits a reply header: it may be silent as long as its
// own server showed it needs before anybody races it.
void AwaitingHeader(DownloadTask& task, const Connection& connection,
                    const ConnectionTimings& timings) {
    std::lock_guard lock(task.partsMutex);
    if (connection.part < 0) return;
    task.parts[connection.part].silentAfterNs = timings.HeaderWaitNs(ReceiveTimeoutNs(task));
}

// A reply header came: a sign of life, and the body's silence limit from
// now on (a free connection takes over after half of it).
void HeaderArrived(DownloadTask& task, const Connection& connection, int64_t stallNs) {
    std::lock_guard lock(task.partsMutex);
    if (connection.part < 0) return;
    FilePart& part = task.parts[connection.part];
    part.lastByteNs = NowNs();
    part.silentAfterNs = stallNs / 2;
}

// Reads the reply body into the connection's part, up to the reply's end.
Body ReceiveBody(DownloadTask& task, Connection& connection, Wire& wire, const Target& target,
                 RateMeter& meter, int64_t stallNs) {
    char buffer[kBufferSize];
    int used = 0;
    int64_t bufferStart = wire.at;
    const int block = std::max(1, task.request.receiveBlock);
    int64_t lastDataNs = NowNs();
    auto flush = [&] { Flush(task, connection, buffer, used, bufferStart); };
    for (;;) {
        if (task.stop) {
            flush();
            return Body::kStopped;
        }
        if (wire.at >= wire.end) {
            flush();
            return Body::kDone;
        }
        int64_t keepTo = wire.end;  // bytes before it go into the part
        int64_t skipTo = wire.at;   // bytes before it are read past
        if (wire.stream) {
            bool inMine = false;
            {
                std::lock_guard lock(task.partsMutex);
                if (connection.part >= 0) {
                    const FilePart& mine = task.parts[connection.part];
                    inMine = mine.position == wire.at && wire.at < mine.end;
                    if (inMine) keepTo = std::min(wire.end, mine.end);
                }
            }
            if (!inMine) {
                flush();
                const int64_t from = AdoptStreamPart(task, connection, wire);
                bufferStart = wire.at;
                if (from > wire.at || connection.part < 0) {
                    skipTo = std::min(std::max(from, wire.at + 1), wire.end);
                } else {
                    std::lock_guard lock(task.partsMutex);
                    keepTo = std::min(wire.end, task.parts[connection.part].end);
                }
            }
        } else {
            std::lock_guard lock(task.partsMutex);
            const FilePart& part = task.parts[connection.part];
            if (wire.at >= part.end) {
                // The part was cut below what was asked: the rest is another
                // connection's now.
                keepTo = 0;
            } else {
                keepTo = std::min(wire.end, part.end);
            }
        }
        if (!wire.stream && keepTo == 0) {
            flush();
            return Body::kCut;
        }
        // Sends the next request ahead while this reply still runs.
        if (!wire.stream && wire.keptAlive && wire.asked.size() == 1 && !task.noPipelining &&
            !task.serverCloses && !wire.closesAfter && !ViaProxy(task)) {
            Asked next;
            {
                std::lock_guard lock(task.partsMutex);
                FilePart& part = task.parts[connection.part];
                const double rtt = static_cast<double>(RoundTripNs(task)) / 1e9;
                const int64_t lead =
                    std::max(kSmallestLead, static_cast<int64_t>(2 * part.rate * rtt));
                if (part.askedEnd < part.end && wire.end == part.askedEnd &&
                    wire.end - wire.at < lead) {
                    next = Asked{part.askedEnd, AskEnd(task, part)};
                    part.askedEnd = next.to;
                }
            }
            if (next.to > 0 && !Send(task, wire, target, next)) {
                flush();
                return Body::kNetwork;
            }
        }
        const bool skipping = skipTo > wire.at;
        int ask = static_cast<int>(
            std::min<int64_t>({block, kBufferSize - used, (skipping ? skipTo : keepTo) - wire.at}));
        if (task.request.speedLimit > 0 && !skipping) {
            int active = 1;
            {
                std::lock_guard lock(task.connectionsMutex);
                active = task.active;
            }
            ask = std::min(ask, PacedShare(task.request.speedLimit, active));
        }
        ask = std::max(ask, 1);
        const int64_t quietNs = NowNs() - lastDataNs;
        const int sliceMs =
            static_cast<int>(std::clamp<int64_t>((stallNs - quietNs) / 1'000'000, 1, kSliceMs));
        const auto began = Clock::now();
        const int n = wire.ReadBody(buffer + used, ask, sliceMs, task.stop);
        // A wait that ran (about) its whole slice was quiet, not an error;
        // the socket's wait counts in whole milliseconds.
        if (n < 0 && !task.stop &&
            Clock::now() - began >= std::chrono::milliseconds(sliceMs) - kSliceTolerance) {
            if (NowNs() - lastDataNs >= stallNs) {
                flush();
                return Body::kStalled;
            }
            continue;  // quiet for one slice: look at the part again
        }
        if (n <= 0) {
            flush();
            return task.stop ? Body::kStopped : Body::kNetwork;
        }
        const int64_t now = NowNs();
        lastDataNs = now;
        wire.replyBytes += n;
        if (skipping) {
            wire.at += n;
            bufferStart = wire.at;
            continue;
        }
        meter.Add(n, now);
        bool complete = false;
        int kept = n;
        {
            std::lock_guard lock(task.partsMutex);
            FilePart& part = task.parts[connection.part];
            // Another connection may have taken the end of the part while
            // these bytes came: they are its bytes now.
            kept = static_cast<int>(std::clamp<int64_t>(part.Remaining(), 0, n));
            part.position += kept;
            if (meter.Rate() > 0) part.rate = meter.Rate();
            part.lastByteNs = now;
            complete = part.Complete();
        }
        wire.at += n;
        task.doneLength += kept;
        ConnectionEvent received = Event(Kind::kReceived, connection);
        received.bytes = kept;
        task.PostConnection(received);
        used += kept;
        if (kept < n) {
            flush();
            bufferStart = wire.at;
            if (!wire.stream) return Body::kCut;
        }
        if (used == kBufferSize || complete) flush();
        if (task.request.speedLimit > 0 &&
            !SleepUnlessStopped(task, task.pacing.After(n, task.request.speedLimit))) {
            flush();
            return Body::kStopped;
        }
    }
}

// The first request: redirects, the size, the validators, the plan and the
// file. Leaves the first reply's body on the wire.
bool OpenFirst(DownloadTask& task, Connection& connection, Wire& wire, Target& target,
               int& attempts, ConnectionTimings& timings) {
    if (task.address.scheme != Scheme::kHttp) {
        task.Log("only HTTP downloads are supported");
        return task.SetFailure(FailureReason::kUnsupportedAddress);
    }
    int redirects = 0;
    int statusTries = 0;
    // Bounded, so that the server stops there while the others take the
    // rest; through a proxy the request has no Range line at all.
    Asked first = ViaProxy(task) ? Asked{} : Asked{0, kFirstAsk};
    bool refused = false;
    for (;;) {
        ReplyHeader reply;
        Opened opened = Opened::kNetwork;
        if (Connect(task, wire, target) && Send(task, wire, target, first)) {
            const int64_t sentNs = wire.sentNs;
            opened = ReadHeader(task, wire, reply, task.request.receiveTimeoutMs);
            if (opened == Opened::kOk) timings.HeaderCame(NowNs() - sentNs);
        }
        if (opened == Opened::kStopped) return false;
        if (opened == Opened::kNetwork) {
            if (!RetryAfterPause(task, attempts, wire.socket)) return false;
            continue;
        }
        if (opened != Opened::kOk) return FailOpened(task, opened);
        if (kDownloadRedirects.Follows(reply.status)) {
            if (!FollowRedirect(task, target, reply, redirects)) return false;
            continue;
        }
        if (IsBusy(reply.status) && reply.retryAfter && *reply.retryAfter <= kRetryAfterCap &&
            ++statusTries <= kStatusRetries) {
            LogF("download", "status %d: asking again in %d s (%d of %d)", reply.status,
                 *reply.retryAfter, statusTries, kStatusRetries);
            if (!SleepUnlessStopped(task, Clock::now() + std::chrono::seconds(*reply.retryAfter)))
                return false;
            continue;
        }
        if (IsBusy(reply.status)) {
            FailServerStatus(task, reply.status);
            return false;
        }
        const Refused refusal = refused ? Refused::kFinal : AfterRefusedFirstRange(reply, first);
        refused = refused || reply.status == 416;
        if (refusal == Refused::kAskAgain) continue;
        int64_t total = 0;
        if (refusal == Refused::kEmptyFile) {
            wire.Close();
            if (!PrepareFile(task, 0)) return false;
            task.PostTotalSize(0);
            return true;  // no part: the file is complete
        }
        if (reply.status != 200 && reply.status != 206)
            return task.SetFailure(FailureReason::kStatus, reply.status);
        if (reply.status == 200) {
            if (!reply.contentLength) return task.SetFailure(FailureReason::kNoLength);
            total = *reply.contentLength;
        } else {
            // A range to a request without one: the size is the range's total.
            if (!RangeReplyFits(reply, 0, 0)) {
                task.Log("a 206 without a usable Content-Range");
                return task.SetFailure(FailureReason::kBadRange);
            }
            total = *reply.rangeTotal;
        }
        if (total > INT32_MAX) return task.SetFailure(FailureReason::kFileTooLarge);
        task.total = total;
        if (reply.closes) task.serverCloses = true;
        if (AcceptBody(task, wire, reply) != Accepted::kBody) return false;
        {
            std::lock_guard lock(task.partsMutex);
            task.parts = task.rangesRefused || wire.stream
                             ? PlanParts(total, 1)
                             // A server that sends on past what was asked
                             // still gets the rest asked of other connections;
                             // this one drops its socket at its part's end.
                             : PlanPartsAfterFirst(total, task.request.connections,
                                                   std::min(wire.end, kFirstAsk));
            if (!task.parts.empty()) {
                connection.part = 0;
                FilePart& part = task.parts[0];
                part.held = true;
                part.confirmed = true;
                part.askedEnd = std::min(part.end, wire.end);
                part.lastByteNs = NowNs();
                part.silentAfterNs = timings.BodySilenceNs(ReceiveTimeoutNs(task)) / 2;
                part.holderCloses = reply.closes || wire.end > part.end;
            }
        }
        wire.keptAlive = !reply.closes;
        if (!PrepareFile(task, total)) return false;
        task.PostTotalSize(total);
        const int further = static_cast<int>(task.parts.size()) - 1;
        if (further > 0 && !task.rangesRefused) {
            std::lock_guard lock(task.connectionsMutex);
            ++task.pendingStarts;
            TaskMessage start{TaskMessage::Kind::kStartConnections};
            start.count = further;
            task.Post(start);
        }
        return true;
    }
}

bool Work(DownloadTask& task, Connection& connection, bool& counted) {
    Wire wire(task, connection);
    Target target = BaseTarget(task);
    RateMeter meter;
    meter.Start(NowNs());
    int attempts = 0;
    int statusTries = 0;
    int redirects = 0;
    ConnectionTimings timings;
    int64_t stallNs = timings.BodySilenceNs(ReceiveTimeoutNs(task));
    bool freshFailed = false;  // the last request on a new socket broke too
    bool announced = false;
    if (connection.first) {
        if (!OpenFirst(task, connection, wire, target, attempts, timings)) return false;
        stallNs = std::max(stallNs, timings.BodySilenceNs(ReceiveTimeoutNs(task)));
        if (connection.part < 0) return true;  // an empty file
        std::lock_guard lock(task.partsMutex);
        const FilePart& part = task.parts[connection.part];
        task.PostConnection(Event(Kind::kFirstPart, connection, part.position, part.end));
        announced = true;
    }
    for (;;) {
        if (task.stop) return false;
        if (!wire.inBody) {
            bool partDone = connection.part < 0;
            if (!partDone) {
                std::lock_guard lock(task.partsMutex);
                partDone = task.parts[connection.part].Complete();
            }
            if (partDone && connection.part >= 0 && !wire.asked.empty()) {
                // Asked for bytes that are not ours; unconfirmed bytes of
                // the part go back to it.
                wire.Close();
                std::lock_guard lock(task.partsMutex);
                partDone = task.parts[connection.part].Complete();
            }
            if (partDone) {
                {
                    std::lock_guard lock(task.partsMutex);
                    // The task ends as soon as the file is complete (after
                    // this connection's end event).
                    if (connection.part >= 0 && AllPartsComplete(task)) return true;
                }
                while (!TakeWork(task, connection, wire, meter)) {
                    // Nothing to take now: while others still hold parts, stay
                    // to race a slow one or to take a part given back.
                    bool left = false;
                    {
                        std::lock_guard lock(task.partsMutex);
                        left = !AllPartsComplete(task) && !task.rangesRefused && !task.plainOnly;
                    }
                    if (!left) return !task.stop;
                    if (!SleepUnlessStopped(task, Clock::now() + kIdleLook)) return false;
                }
                std::lock_guard lock(task.partsMutex);
                const FilePart& part = task.parts[connection.part];
                task.PostConnection(Event(announced ? Kind::kFurtherPart : Kind::kFirstPart,
                                          connection, part.position, part.end));
                announced = true;
            } else if (!announced) {
                std::lock_guard lock(task.partsMutex);
                const FilePart& part = task.parts[connection.part];
                task.PostConnection(Event(Kind::kFirstPart, connection, part.position, part.end));
                announced = true;
            }
            bool plain = false;
            {
                std::lock_guard lock(task.partsMutex);
                plain = task.plainOnly || task.rangesRefused;
            }
            if (wire.asked.empty()) {
                Asked asked;
                {
                    std::lock_guard lock(task.partsMutex);
                    FilePart& part = task.parts[connection.part];
                    part.askedEnd = plain ? part.end : AskEnd(task, part);
                    if (!plain) asked = Asked{part.position, part.askedEnd};
                    part.holderCloses = task.serverCloses;
                }
                if (plain) asked = Asked{};
                const bool reuse = wire.socket.IsOpen() && wire.keptAlive;
                if (!reuse && !Connect(task, wire, target)) {
                    if (!RetryAfterPause(task, attempts, wire.socket)) return false;
                    continue;
                }
                if (!Send(task, wire, target, asked)) {
                    wire.Close();
                    if (reuse) continue;  // the server closed the idle socket
                    if (!RetryAfterPause(task, attempts, wire.socket)) return false;
                    continue;
                }
            }
            const bool reused = wire.keptAlive;
            ReplyHeader reply;
            // A reply to a request sent ahead may not come at all from a
            // server that does not take requests in a row.
            // The wait is this connection's own: a server slow to answer
            // every request is not taken for one that ignores the ones sent
            // ahead.
            const bool ahead = reused && wire.asked.size() >= 1 && !wire.redirected;
            const int wait =
                ahead ? static_cast<int>(timings.HeaderWaitNs(ReceiveTimeoutNs(task)) / 1'000'000)
                      : task.request.receiveTimeoutMs;
            const bool timed = wire.timing;
            const int64_t sentNs = wire.sentNs;
            AwaitingHeader(task, connection, timings);
            const auto waited = Clock::now();
            const Opened opened = ReadHeader(task, wire, reply, wait);
            if (opened == Opened::kStopped) return false;
            if (opened == Opened::kOk && timed) {
                timings.HeaderCame(NowNs() - sentNs);
                stallNs = std::max(stallNs, timings.BodySilenceNs(ReceiveTimeoutNs(task)));
            }
            if (opened != Opened::kOk) {
                // The socket's wait counts whole milliseconds and may end a
                // little before the time asked.
                if (ahead && wire.asked.size() >= 1 &&
                    Clock::now() - waited >= std::chrono::milliseconds(wait) - kSliceTolerance)
                    task.noPipelining = true;  // a request sent ahead went unanswered
                wire.Close();
                if (reused && !freshFailed) {
                    // A kept-alive socket may be closed by the server between
                    // requests: ask again at once on a new one.
                    task.Log("no reply on a kept-alive socket: asking again on a new one");
                    freshFailed = true;
                    continue;
                }
                if (opened != Opened::kNetwork) return FailOpened(task, opened);
                if (!RetryAfterPause(task, attempts, wire.socket)) return false;
                continue;
            }
            freshFailed = false;
            wire.redirected = false;
            if (kDownloadRedirects.Follows(reply.status)) {
                if (!FollowRedirect(task, target, reply, redirects)) return false;
                const Asked again = wire.asked.front();
                wire.Close();
                wire.redirected = true;
                if (!Connect(task, wire, target) || !Send(task, wire, target, again)) {
                    wire.Close();
                    if (!RetryAfterPause(task, attempts, wire.socket)) return false;
                }
                continue;
            }
            redirects = 0;
            if (IsBusy(reply.status)) {
                wire.Close();
                if (!AfterBusyStatus(task, connection, counted, reply, statusTries)) return false;
                continue;
            }
            if (reply.status != 200 && reply.status != 206)
                return task.SetFailure(FailureReason::kStatus, reply.status);
            if (reply.closes && reply.status == 206) task.serverCloses = true;
            const Accepted accepted = AcceptBody(task, wire, reply);
            if (accepted == Accepted::kAskAgain) {
                wire.Close();
                continue;
            }
            if (accepted != Accepted::kBody) return false;
            {
                std::lock_guard lock(task.partsMutex);
                if (connection.part >= 0) task.parts[connection.part].confirmed = true;
            }
            HeaderArrived(task, connection, stallNs);
        }
        const Body body = ReceiveBody(task, connection, wire, target, meter, stallNs);
        switch (body) {
            case Body::kStopped:
                return false;
            case Body::kDone:
                wire.inBody = false;
                wire.asked.pop_front();
                wire.sentNs = NowNs();
                statusTries = 0;
                attempts = 0;
                if (wire.closesAfter) {
                    wire.Close();
                } else {
                    wire.keptAlive = true;
                    // A reply that ended before what was asked: the requests
                    // sent behind it no longer line up with the part.
                    if (!wire.asked.empty() && wire.at != wire.asked.front().from) wire.Close();
                }
                if (wire.stream) wire.Close();
                wire.stream = false;
                break;
            case Body::kCut:
                wire.Close();
                break;
            case Body::kStalled:
                // Silence inside a reply: ask again for the rest at once, and
                // give the next silence longer.
                LogF("download", "no data for %lld ms within a reply: asking again",
                     static_cast<long long>(stallNs / 1'000'000));
                wire.Close();
                stallNs = std::min<int64_t>(
                    stallNs * 2, static_cast<int64_t>(task.request.receiveTimeoutMs) * 1'000'000);
                break;
            case Body::kNetwork: {
                const bool gotBytes = wire.replyBytes > 0;
                const bool ranged = !wire.asked.empty() && wire.asked.front().Ranged();
                wire.Close();
                if (gotBytes) {
                    // A reply cut short after some of its body: ask again
                    // for the rest at once.
                    LogF("download", "a reply cut after %lld bytes: asking again for the rest",
                         static_cast<long long>(wire.replyBytes));
                    attempts = 0;
                    std::lock_guard lock(task.partsMutex);
                    task.rangedCuts = 0;
                    break;
                }
                if (ranged) {
                    // Cut right after its header: asked again at once; when
                    // ranged replies keep doing that, one plain reply reads
                    // the file instead.
                    task.Log("a ranged reply cut after its header: asking again");
                    {
                        std::lock_guard lock(task.partsMutex);
                        if (++task.rangedCuts >= kRangedCutsBeforePlain) task.plainOnly = true;
                    }
                    if (++attempts > task.maxRetries)
                        return task.SetFailure(FailureReason::kRangesRefused);
                    break;
                }
                if (!RetryAfterPause(task, attempts, wire.socket)) return false;
                break;
            }
        }
        if (body == Body::kDone && wire.replyBytes > 0) {
            std::lock_guard lock(task.partsMutex);
            task.rangedCuts = 0;
        }
        if (!wire.inBody) {
            // Ranges are out: one connection goes on with plain requests;
            // the others give their parts back and end.
            std::lock_guard lock(task.partsMutex);
            if (task.plainOnly || task.rangesRefused) {
                if (task.streamer != nullptr && task.streamer != &connection) return true;
                task.streamer = &connection;
                if (!wire.asked.empty()) wire.Close();
            }
        }
    }
}

}  // namespace

}  // namespace engine

// No exception leaves the thread: one inside the connection's work (an
// allocation that failed, for one) ends the task as a failed download.
void RunConnection(DownloadTask& task, Connection& connection) {
    bool ended = false;
    bool counted = true;  // still in task.working
    try {
        task.PostConnection(engine::Event(engine::Kind::kStarted, connection));
        ended = engine::Work(task, connection, counted);
    } catch (...) {
        task.FailWith(FailureReason::kInternalError);
    }
    int64_t reached = 0;
    {
        std::lock_guard lock(task.partsMutex);
        if (connection.part >= 0 && connection.part < static_cast<int>(task.parts.size())) {
            FilePart& part = task.parts[connection.part];
            reached = part.position;
            part.held = false;
            part.confirmed = false;
            part.askedEnd = part.position;
        }
        if (counted) --task.working;
        if (task.streamer == &connection) task.streamer = nullptr;
    }
    try {
        task.PostConnection(engine::Event(ended ? engine::Kind::kEnded : engine::Kind::kFailed,
                                          connection, reached));
    } catch (...) {
        task.FailWith(FailureReason::kInternalError);
    }
    {
        std::lock_guard lock(task.partsMutex);
        if (task.fileCreated && engine::AllPartsComplete(task)) task.RequestFinish();
    }
    std::lock_guard lock(task.connectionsMutex);
    --task.active;
    if (task.active == 0 && task.pendingStarts == 0) task.RequestFinish();
}
