// One connection of a download task: bounded ranged requests on a kept-alive
// socket (the next one sent before the current reply ends), the reply header,
// receiving into the mapped file up to the reply's announced end, taking
// further parts, retries, redirects and status replies.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <deque>
#include <thread>

#include "net/location_resolve.h"
#include "net/redirect_rules.h"
#include "download/download_task.h"
#include "download/http_request.h"
#include "download/part_schedule.h"
#include "download/socket.h"

namespace {

constexpr int kBufferSize = 20480;
// Interim replies (100 Continue, 103 Early Hints) read before the final one.
constexpr int kMaxInterimReplies = 16;
// The first request asks for this much: enough for a small file, little
// enough that the other connections share the rest of a large one.
constexpr int64_t kFirstAsk = int64_t{256} * 1024;
// Later requests ask for a few round trips' worth, within these bounds, so
// that an idle connection always finds bytes nobody has asked for yet.
constexpr int64_t kSmallestAsk = int64_t{1} << 20;
constexpr int64_t kLargestAsk = int64_t{64} << 20;
constexpr int64_t kSmallestLead = int64_t{64} * 1024;
constexpr int kRangedCutsBeforePlain = 3;
constexpr int kStatusRetries = 5;
constexpr int kRetryAfterCap = 60;  // seconds
constexpr auto kStopLook = std::chrono::milliseconds(10);
constexpr auto kIdleLook = std::chrono::milliseconds(20);
constexpr int kSliceMs = 100;
constexpr auto kSliceTolerance = std::chrono::milliseconds(2);
constexpr int64_t kSmallestStallNs = 1'000'000'000;

using Clock = std::chrono::steady_clock;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Where this connection's requests go; a redirect moves it.
struct Target {
    std::string host;
    uint16_t port = 0;
    std::string requestTarget;
    std::string hostHeader;
    std::string address;  // the absolute address asked for last
};

struct Asked {
    int64_t from = 0;
    int64_t to = 0;  // one past the last byte; 0 with from 0: no Range line
    bool Ranged() const { return from > 0 || to > 0; }
};

// One socket, the requests sent on it and the reply being read.
struct Wire {
    Socket socket;
    std::string data;  // received, not yet read
    std::size_t used = 0;
    std::deque<Asked> asked;  // in the order sent
    bool keptAlive = false;   // a reply on it left it open
    bool inBody = false;
    bool stream = false;  // the body is the file from `at` on, not one part's range
    bool closesAfter = false;
    int64_t at = 0;   // file offset of the next body byte
    int64_t end = 0;  // one past the reply's announced last byte
    int64_t replyBytes = 0;
    int64_t sentNs = 0;
    bool timing = false;      // the oldest request was sent on an idle socket
    bool redirected = false;  // the current request was sent after a redirect  // the current
                              // request was sent after a redirect

    void Close() {
        socket.Close();
        data.clear();
        used = 0;
        asked.clear();
        keptAlive = false;
        inBody = false;
        stream = false;
    }
};

// kNetwork may be retried; the others but kStopped are final.
enum class Opened { kOk, kNetwork, kTooLong, kNotHttp, kBadFraming, kStopped };
enum class Body { kDone, kCut, kNetwork, kStalled, kStopped };
enum class Accepted { kBody, kRedirect, kStatus, kError };

intptr_t Ref(const Connection& connection) {
    return reinterpret_cast<intptr_t>(&connection);
}

bool SleepUnlessStopped(const DownloadTask& task, Clock::time_point until) {
    while (Clock::now() < until) {
        if (task.stop) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(kStopLook, until - Clock::now()));
    }
    return !task.stop;
}

// One more attempt after a network failure, after the pause, if any are left;
// without one, the socket's failure is the reason. A name the resolver does
// not know now will not be known in 5 s either, and the lookup has retried a
// temporary failure already: that ends the connection at once.
bool RetryAfterPause(DownloadTask& task, int& attempts, const Socket& socket) {
    const SocketFailure failure = socket.Failure();
    if (failure == SocketFailure::kNameNotFound || failure == SocketFailure::kNameLookupFailed)
        return task.SetFailure(ReasonOf(failure));
    if (++attempts > task.maxRetries) return task.SetFailure(ReasonOf(failure));
    return SleepUnlessStopped(task, Clock::now() + std::chrono::milliseconds(task.retryIntervalMs));
}

// The reason of a reply header that cannot be read; false.
bool FailOpened(DownloadTask& task, Opened opened) {
    switch (opened) {
        case Opened::kTooLong:
            return task.SetFailure(FailureReason::kHeaderTooLong);
        case Opened::kNotHttp:
            return task.SetFailure(FailureReason::kNotHttp);
        case Opened::kBadFraming:
            return task.SetFailure(FailureReason::kUnsupportedFraming);
        case Opened::kStopped:
            return task.SetFailure(FailureReason::kStopped);
        case Opened::kOk:
        case Opened::kNetwork:
            break;
    }
    return task.SetFailure(FailureReason::kNetworkError);
}

// Failures no other connection can make up for: the task ends.
void FailServerStatus(DownloadTask& task, int status) {
    task.Log(3, "status " + std::to_string(status) + " from the server");
    task.FailWith(FailureReason::kStatus, status);
}

void FailFileChanged(DownloadTask& task) {
    task.Log(3, "the file changed on the server during the download");
    task.FailWith(FailureReason::kFileChanged);
}

int64_t RoundTripNs(const DownloadTask& task) {
    const int64_t rtt = task.roundTripNs;
    return rtt > 0 ? rtt : 1'000'000;
}

// Silence in a reply longer than this: the reply is asked for again.
int64_t StallNs(const DownloadTask& task) {
    const int64_t limit = static_cast<int64_t>(task.param.receiveTimeout) * 1'000'000;
    return std::min(limit, std::max(kSmallestStallNs, 8 * RoundTripNs(task)));
}

Target BaseTarget(DownloadTask& task) {
    std::lock_guard lock(task.targetMutex);
    return Target{task.connectHost, task.connectPort, task.requestTarget, task.hostHeader,
                  task.currentAddress};
}

bool ViaProxy(const DownloadTask& task) {
    return !task.settings.proxy.empty();
}

bool Connect(DownloadTask& task, Wire& wire, const Target& target) {
    wire.Close();
    if (!wire.socket.Connect(target.host, target.port, task.param.connectTimeout, task.stop)) {
        task.Log(3, "connect failed: " + target.host + ":" + std::to_string(target.port));
        return false;
    }
    return true;
}

bool Send(DownloadTask& task, Wire& wire, const Target& target, Asked asked) {
    RequestLines lines{target.requestTarget, target.hostHeader, task.referer, asked.from,
                       ViaProxy(task)};
    lines.rangeEnd = asked.to;
    lines.keepAlive = true;
    if (asked.from > 0) lines.ifRange = IfRangeValue(task.version);
    const std::string request = BuildRequest(lines);
    if (!wire.socket.SendAll(request, task.param.sendTimeout, task.stop)) return false;
    if (wire.asked.empty()) {
        // Only a request on an idle socket times a round trip.
        wire.sentNs = NowNs();
        wire.timing = true;
    }
    wire.asked.push_back(asked);
    task.Log(1, request);
    return true;
}

// Reads the reply header of the oldest request; timeoutMs bounds each wait.
// Interim replies before the final one are skipped.
Opened ReadHeader(DownloadTask& task, Wire& wire, ReplyHeader& reply, int timeoutMs) {
    std::size_t headerLength = 0;
    int interim = 0;
    char chunk[4096];
    for (;;) {
        const std::string_view held = std::string_view(wire.data).substr(wire.used);
        if (!held.empty()) {
            if (ClassifyReplyStart(held) == ReplyStart::kNotHttp) {
                task.Log(3, "the reply is not HTTP");
                return Opened::kNotHttp;
            }
            headerLength = ReplyHeaderLength(held);
            if (headerLength == 0 ? held.size() > kReplyHeaderLimit
                                  : headerLength > kReplyHeaderLimit) {
                task.Log(3, "reply header too long");
                return Opened::kTooLong;
            }
            if (headerLength != 0 && IsInterimReply(held.substr(0, headerLength))) {
                if (++interim > kMaxInterimReplies) {
                    task.Log(3, "too many interim replies");
                    return Opened::kTooLong;
                }
                task.Log(2, std::string(held.substr(0, headerLength)));
                wire.used += headerLength;
                headerLength = 0;
                continue;
            }
            if (headerLength != 0) break;
        }
        const int n = wire.socket.Receive(chunk, sizeof chunk, timeoutMs, task.stop);
        if (task.stop) return Opened::kStopped;
        if (n <= 0) return Opened::kNetwork;
        if (wire.used > 0) {
            wire.data.erase(0, wire.used);
            wire.used = 0;
        }
        wire.data.append(chunk, static_cast<std::size_t>(n));
    }
    const std::string_view header = std::string_view(wire.data).substr(wire.used, headerLength);
    task.Log(2, std::string(header));
    auto parsed = ParseReplyHeader(header);
    wire.used += headerLength;
    if (!parsed) {
        task.Log(3, "malformed status line");
        return Opened::kNotHttp;
    }
    reply = std::move(*parsed);
    // The engine reads bodies as plain bytes: a framed body or lengths that
    // disagree would put foreign bytes into the file or cut it.
    if (reply.transferEncoding || reply.lengthInvalid) {
        task.Log(3, "a body framed by Transfer-Encoding, or Content-Length lines that disagree");
        return Opened::kBadFraming;
    }
    if (wire.timing) {
        const int64_t took = NowNs() - wire.sentNs;
        int64_t best = task.roundTripNs;
        while ((best == 0 || took < best) && !task.roundTripNs.compare_exchange_weak(best, took)) {
        }
        wire.timing = false;
    }
    return Opened::kOk;
}

// A 206 must carry the asked range of this very file: its first byte at the
// position, the known total (when known) and a length that matches.
bool RangeReplyFits(const ReplyHeader& reply, int64_t position, int64_t total) {
    if (!reply.rangeStart || !reply.rangeLast || !reply.rangeTotal) return false;
    if (*reply.rangeStart != position || *reply.rangeLast < *reply.rangeStart) return false;
    if (*reply.rangeTotal <= *reply.rangeLast) return false;
    if (total > 0 && *reply.rangeTotal != total) return false;
    if (reply.contentLength && *reply.contentLength != *reply.rangeLast - *reply.rangeStart + 1)
        return false;
    return true;
}

bool IsBusy(int status) {
    return status == 429 || (status >= 500 && status <= 599);
}

// Follows a Location, resolved against the address asked for; http:// only.
bool ApplyRedirect(DownloadTask& task, Target& target, const std::string& location) {
    const auto resolved = ResolveLocation(target.address, location, kDownloadRedirects);
    if (!resolved) {
        task.Log(3, "unusable Location");
        return task.SetFailure(FailureReason::kBadRedirect);
    }
    auto parts = SplitAddress(*resolved);
    if (!parts || parts->scheme != Scheme::kHttp || !parts->userInfo.empty())
        return task.SetFailure(FailureReason::kBadRedirect);
    if (!ViaProxy(task)) {
        target.host = parts->hostName;
        target.port = parts->port;
    }
    target.hostHeader = parts->hostPart;
    target.requestTarget = ViaProxy(task) ? *resolved : parts->Target();
    target.address = *resolved;
    return true;
}

// A redirect reply: its Location followed, within the limit; false with the
// reason when it cannot be.
bool FollowRedirect(DownloadTask& task, Target& target, const ReplyHeader& reply, int& redirects) {
    if (reply.location.empty()) return task.SetFailure(FailureReason::kBadRedirect);
    if (++redirects > kDownloadRedirects.most)
        return task.SetFailure(FailureReason::kTooManyRedirects);
    return ApplyRedirect(task, target, reply.location);
}

// Settles the local path (kFileExists, renaming) and creates the mapped file.
bool PrepareFile(DownloadTask& task, int64_t total) {
    const std::string wanted = task.localPath;
    if (LocalFileExists(wanted)) {
        const int32_t answer =
            task.param.eventCallback == nullptr
                ? 0
                : task.param.eventCallback(static_cast<int32_t>(DownloadEvent::kFileExists),
                                           static_cast<intptr_t>(LocalFileSize(wanted)),
                                           static_cast<int32_t>(total), 0, task.Reference());
        task.localPath[kLocalPathBuffer - 1] = '\0';
        if (answer == 0) {
            auto free = FreeName(wanted, LocalFileExists);
            if (!free) {
                task.Log(3, "no free file name");
                return task.SetFailure(FailureReason::kNoFreeName);
            }
            std::memcpy(task.localPath, free->c_str(), free->size() + 1);
        } else if (answer != 2) {
            return task.SetFailure(FailureReason::kFileExists);
        }
    }
    std::lock_guard lock(task.partsMutex);
    if (!task.file.Create(task.localPath, total)) {
        task.Log(3, std::string("cannot create ") + task.localPath);
        return task.SetFailure(task.file.LastCreateFailedForRoom()
                                   ? FailureReason::kDiskFull
                                   : FailureReason::kCannotCreateFile);
    }
    task.fileCreated = true;
    return true;
}

// Checks a 200 or 206 to the oldest request against the file and sets up its
// body on the wire.
Accepted AcceptBody(DownloadTask& task, Wire& wire, const ReplyHeader& reply) {
    const Asked asked = wire.asked.front();
    const int64_t total = task.total;
    if (!SameVersion(task.version, FileVersion{reply.etag, reply.lastModified})) {
        FailFileChanged(task);
        return Accepted::kError;
    }
    wire.closesAfter = reply.closes;
    wire.keptAlive = !reply.closes;
    wire.replyBytes = 0;
    if (reply.status == 206) {
        // Bytes from anywhere else, or of another version of the file, would
        // land in the file as if they belonged there.
        if (!RangeReplyFits(reply, asked.from, total)) {
            task.Log(3, "Content-Range does not match the requested range of this file");
            if (total > 0 && reply.rangeTotal && *reply.rangeTotal != total) {
                FailFileChanged(task);  // another size: another file
            } else {
                task.SetFailure(FailureReason::kBadRange);
            }
            return Accepted::kError;
        }
        wire.at = asked.from;
        // The part ends at the reply's announced end, whatever follows it.
        wire.end = *reply.rangeLast + 1;
        wire.stream = !asked.Ranged();
        wire.inBody = true;
        return Accepted::kBody;
    }
    if (reply.status != 200) {
        task.SetFailure(FailureReason::kStatus, reply.status);
        return Accepted::kError;
    }
    if (reply.contentLength != total) {
        FailFileChanged(task);
        return Accepted::kError;
    }
    // The whole file: the server ignores ranges. The body is read as a stream
    // from the file's first byte, into whatever parts nobody else holds.
    wire.at = 0;
    wire.end = total;
    wire.stream = true;
    wire.inBody = true;
    if (asked.Ranged()) {
        std::lock_guard lock(task.partsMutex);
        task.rangesRefused = true;
    }
    return Accepted::kBody;
}

// Writes the buffered bytes into the file at their offset.
void Flush(DownloadTask& task, Connection& connection, const char* buffer, int& used,
           int64_t& bufferStart) {
    if (used == 0) return;
    if (!task.file.Reserve(bufferStart, used)) {
        // A full disk: a file error, which ends the task as a failure.
        task.Log(3, "no room on the disk for the file");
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

bool AllPartsComplete(const DownloadTask& task) {
    for (const FilePart& part : task.parts) {
        if (!part.Complete()) return false;
    }
    return true;
}

// How far the next request of a part asks: a few round trips' worth on a
// kept-alive socket, the whole rest where the server closes after a reply.
int64_t AskEnd(const DownloadTask& task, const FilePart& part) {
    if (task.serverCloses || ViaProxy(task)) return part.end;
    const double rtt = static_cast<double>(RoundTripNs(task)) / 1e9;
    const int64_t want =
        std::clamp(static_cast<int64_t>(4 * part.rate * rtt), kSmallestAsk, kLargestAsk);
    const int64_t from = std::max(part.askedEnd, part.position);
    return part.end - from < want + kSmallestPiece ? part.end : from + want;
}

// Where the stream's next byte goes: the part holding it when nobody else
// holds that part and it still needs it. Returns the offset up to which the
// stream's bytes are only read past (equal to wire.at when they are kept).
int64_t AdoptStreamPart(DownloadTask& task, Connection& connection, const Wire& wire) {
    std::lock_guard lock(task.partsMutex);
    if (connection.part >= 0) {
        FilePart& mine = task.parts[connection.part];
        if (mine.start <= wire.at && wire.at < mine.end && wire.at >= mine.position)
            return mine.position;
        mine.held = false;
        connection.part = -1;
    }
    for (int i = 0; i < static_cast<int>(task.parts.size()); ++i) {
        FilePart& p = task.parts[i];
        if (wire.at < p.start || wire.at >= p.end) continue;
        // A part whose missing bytes begin before the stream's position is
        // passed by: the stream cannot go back for them.
        if (p.held || p.Complete() || p.position < wire.at) return p.end;
        p.held = true;
        p.askedEnd = p.end;
        p.lastByteNs = NowNs();
        connection.part = i;
        return p.position;
    }
    return wire.end;
}

// Reads the reply body into the connection's part, up to the reply's end.
Body ReceiveBody(DownloadTask& task, Connection& connection, Wire& wire, const Target& target,
                 RateMeter& meter, int64_t stallNs) {
    char buffer[kBufferSize];
    int used = 0;
    int64_t bufferStart = wire.at;
    const int block = std::max(1, task.param.receiveBlock);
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
        if (task.param.speedLimit > 0 && !skipping) {
            int active = 1;
            {
                std::lock_guard lock(task.connectionsMutex);
                active = task.active;
            }
            ask = std::min(ask, PacedShare(task.param.speedLimit, active));
        }
        ask = std::max(ask, 1);
        int n = 0;
        if (wire.used < wire.data.size()) {
            n = static_cast<int>(
                std::min<std::size_t>(static_cast<std::size_t>(ask), wire.data.size() - wire.used));
            std::memcpy(buffer + used, wire.data.data() + wire.used, static_cast<std::size_t>(n));
            wire.used += static_cast<std::size_t>(n);
        } else {
            const int64_t quietNs = NowNs() - lastDataNs;
            const int sliceMs =
                static_cast<int>(std::clamp<int64_t>((stallNs - quietNs) / 1'000'000, 1, kSliceMs));
            const auto began = Clock::now();
            n = wire.socket.Receive(buffer + used, ask, sliceMs, task.stop);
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
        task.doneLength += static_cast<uint32_t>(kept);
        task.PostEvent(DownloadEvent::kReceived, Ref(connection), kept, 0);
        used += kept;
        if (kept < n) {
            flush();
            bufferStart = wire.at;
            if (!wire.stream) return Body::kCut;
        }
        if (used == kBufferSize || complete) flush();
        if (task.param.speedLimit > 0 &&
            !SleepUnlessStopped(task, task.pacing.After(n, task.param.speedLimit))) {
            flush();
            return Body::kStopped;
        }
    }
}

// The first request: redirects, the size, the validators, the plan and the
// file. Leaves the first reply's body on the wire.
bool OpenFirst(DownloadTask& task, Connection& connection, Wire& wire, Target& target,
               int& attempts) {
    if (task.address.scheme != Scheme::kHttp || (task.param.mode & kModeUpload) != 0) {
        task.Log(3, "only HTTP downloads are supported");
        return task.SetFailure(FailureReason::kUnsupportedAddress);
    }
    int redirects = 0;
    int statusTries = 0;
    for (;;) {
        ReplyHeader reply;
        // Bounded, so that the server stops there while the others take the
        // rest; through a proxy the request has no Range line at all.
        const Asked first = ViaProxy(task) ? Asked{} : Asked{0, kFirstAsk};
        Opened opened = Opened::kNetwork;
        if (Connect(task, wire, target) && Send(task, wire, target, first))
            opened = ReadHeader(task, wire, reply, task.param.receiveTimeout);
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
            if (!SleepUnlessStopped(task, Clock::now() + std::chrono::seconds(*reply.retryAfter)))
                return false;
            continue;
        }
        if (IsBusy(reply.status)) {
            FailServerStatus(task, reply.status);
            return false;
        }
        if (reply.status != 200 && reply.status != 206)
            return task.SetFailure(FailureReason::kStatus, reply.status);
        int64_t total = 0;
        if (reply.status == 200) {
            if (!reply.contentLength) return task.SetFailure(FailureReason::kNoLength);
            total = *reply.contentLength;
        } else {
            // A range to a request without one: the size is the range's total.
            if (!RangeReplyFits(reply, 0, 0)) {
                task.Log(3, "a 206 without a usable Content-Range");
                return task.SetFailure(FailureReason::kBadRange);
            }
            total = *reply.rangeTotal;
        }
        if (total > INT32_MAX) return task.SetFailure(FailureReason::kFileTooLarge);
        task.total = total;
        task.version = FileVersion{reply.etag, reply.lastModified};
        if (reply.closes) task.serverCloses = true;
        if (AcceptBody(task, wire, reply) != Accepted::kBody) return false;
        {
            std::lock_guard lock(task.partsMutex);
            task.parts = task.rangesRefused || wire.stream
                             ? PlanParts(total, 1)
                             // A server that sends on past what was asked
                             // still gets the rest asked of other connections;
                             // this one drops its socket at its part's end.
                             : PlanPartsAfterFirst(total, task.param.connections,
                                                   std::min(wire.end, kFirstAsk));
            if (!task.parts.empty()) {
                connection.part = 0;
                FilePart& part = task.parts[0];
                part.held = true;
                part.confirmed = true;
                part.askedEnd = std::min(part.end, wire.end);
                part.lastByteNs = NowNs();
                part.holderCloses = reply.closes || wire.end > part.end;
            }
        }
        wire.keptAlive = !reply.closes;
        if (!PrepareFile(task, total)) return false;
        task.PostEvent(DownloadEvent::kTotalSize, task.Reference(), total,
                       reinterpret_cast<intptr_t>(task.localPath));
        const int further = static_cast<int>(task.parts.size()) - 1;
        if (further > 0 && !task.rangesRefused) {
            std::lock_guard lock(task.connectionsMutex);
            ++task.pendingStarts;
            TaskMessage start{TaskMessage::Kind::kStartConnections};
            start.value = further;
            task.Post(std::move(start));
        }
        return true;
    }
}

// A connection without a part takes one; false when there is nothing left
// for it.
bool TakeWork(DownloadTask& task, Connection& connection, const Wire& wire, RateMeter& meter) {
    std::lock_guard lock(task.partsMutex);
    if (connection.part >= 0) task.parts[connection.part].held = false;
    connection.part = -1;
    if (task.stop) return false;
    int part = -1;
    if (task.rangesRefused || task.plainOnly) {
        // One plain reply at a time reads the file; others would only read
        // the same bytes again.
        part = FirstFreePart(task.parts);
        if (part >= 0) {
            task.parts[part].held = true;
            task.parts[part].askedEnd = task.parts[part].position;
        }
    } else {
        const int64_t rtt = RoundTripNs(task);
        ScheduleView view;
        view.nowNs = NowNs();
        view.firstByteDelay =
            static_cast<double>(wire.socket.IsOpen() && wire.keptAlive ? rtt : 2 * rtt) / 1e9;
        view.silentAfter = static_cast<double>(StallNs(task)) / 2e9;
        const Taken taken = TakePart(task.parts, view);
        part = taken.part;
        if (taken.race) task.Log(0, "racing a slow connection for the end of its part");
    }
    if (part < 0) return false;
    connection.part = part;
    FilePart& p = task.parts[part];
    p.lastByteNs = NowNs();
    p.rate = meter.Rate();
    return true;
}

// After a status such as 503 or 429 on a later request: the connection gives
// its part back and drops out while another one works; alone, it waits
// (Retry-After when given) and asks again a few times. False: it ends.
bool AfterBusyStatus(DownloadTask& task, Connection& connection, bool& counted,
                     const ReplyHeader& reply, int& statusTries) {
    bool alone = false;
    {
        std::lock_guard lock(task.partsMutex);
        if (connection.part >= 0) {
            FilePart& part = task.parts[connection.part];
            part.held = false;
            part.askedEnd = part.position;
        }
        connection.part = -1;
        alone = task.working <= 1;
        const bool mayWait =
            reply.retryAfter && *reply.retryAfter <= kRetryAfterCap && statusTries < kStatusRetries;
        if (!alone && !mayWait) {
            --task.working;  // at once, so that two dropping out never both leave
            counted = false;
            return false;
        }
    }
    if (++statusTries > kStatusRetries) {
        if (alone) FailServerStatus(task, reply.status);
        return false;
    }
    const auto wait = reply.retryAfter && *reply.retryAfter <= kRetryAfterCap
                          ? std::chrono::milliseconds(*reply.retryAfter * 1000)
                          : std::chrono::milliseconds(task.retryIntervalMs);
    return SleepUnlessStopped(task, Clock::now() + wait);
}

bool Work(DownloadTask& task, Connection& connection, bool& counted) {
    Wire wire;
    Target target = BaseTarget(task);
    RateMeter meter;
    meter.Start(NowNs());
    int attempts = 0;
    int statusTries = 0;
    int redirects = 0;
    int64_t stallNs = StallNs(task);
    bool freshFailed = false;  // the last request on a new socket broke too
    bool announced = false;
    if (connection.first) {
        if (!OpenFirst(task, connection, wire, target, attempts)) return false;
        if (connection.part < 0) return true;  // an empty file
        std::lock_guard lock(task.partsMutex);
        const FilePart& part = task.parts[connection.part];
        task.PostEvent(DownloadEvent::kFirstPart, Ref(connection), part.position,
                       static_cast<intptr_t>(part.end));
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
            if (partDone) {
                {
                    std::lock_guard lock(task.partsMutex);
                    // The task ends as soon as the file is complete (after
                    // this connection's end event).
                    if (connection.part >= 0 && AllPartsComplete(task)) return true;
                }
                if (!wire.asked.empty()) wire.Close();  // asked for bytes that are not ours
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
                task.PostEvent(announced ? DownloadEvent::kFurtherPart : DownloadEvent::kFirstPart,
                               Ref(connection), part.position, static_cast<intptr_t>(part.end));
                announced = true;
            } else if (!announced) {
                std::lock_guard lock(task.partsMutex);
                const FilePart& part = task.parts[connection.part];
                task.PostEvent(DownloadEvent::kFirstPart, Ref(connection), part.position,
                               static_cast<intptr_t>(part.end));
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
            const bool ahead = reused && wire.asked.size() >= 1 && !wire.redirected;
            const int wait = ahead ? static_cast<int>(std::min<int64_t>(task.param.receiveTimeout,
                                                                        stallNs / 1'000'000))
                                   : task.param.receiveTimeout;
            const auto waited = Clock::now();
            const Opened opened = ReadHeader(task, wire, reply, wait);
            if (opened == Opened::kStopped) return false;
            if (opened != Opened::kOk) {
                if (ahead && wire.asked.size() >= 1 &&
                    Clock::now() - waited >= std::chrono::milliseconds(wait))
                    task.noPipelining = true;  // a request sent ahead went unanswered
                wire.Close();
                if (reused && !freshFailed) {
                    // A kept-alive socket may be closed by the server between
                    // requests: ask again at once on a new one.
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
            if (AcceptBody(task, wire, reply) != Accepted::kBody) return false;
            {
                std::lock_guard lock(task.partsMutex);
                if (connection.part >= 0) task.parts[connection.part].confirmed = true;
            }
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
                wire.Close();
                stallNs = std::min<int64_t>(
                    stallNs * 2, static_cast<int64_t>(task.param.receiveTimeout) * 1'000'000);
                break;
            case Body::kNetwork: {
                const bool gotBytes = wire.replyBytes > 0;
                const bool ranged = !wire.asked.empty() && wire.asked.front().Ranged();
                wire.Close();
                if (gotBytes) {
                    // A reply cut short after some of its body: ask again
                    // for the rest at once.
                    attempts = 0;
                    std::lock_guard lock(task.partsMutex);
                    task.rangedCuts = 0;
                    break;
                }
                if (ranged) {
                    // Cut right after its header: asked again at once; when
                    // ranged replies keep doing that, one plain reply reads
                    // the file instead.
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

// No exception leaves the thread: one inside the connection's work (an
// allocation that failed, for one) ends the task as a failed download.
void RunConnection(DownloadTask& task, Connection& connection) {
    bool ended = false;
    bool counted = true;  // still in task.working
    try {
        task.PostEvent(DownloadEvent::kConnectionStarted, Ref(connection), 0, 0);
        ended = Work(task, connection, counted);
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
        task.PostEvent(ended ? DownloadEvent::kConnectionEnded : DownloadEvent::kConnectionFailed,
                       Ref(connection), reached, 0);
    } catch (...) {
        task.FailWith(FailureReason::kInternalError);
    }
    {
        std::lock_guard lock(task.partsMutex);
        if (task.fileCreated && AllPartsComplete(task)) task.RequestFinish();
    }
    std::lock_guard lock(task.connectionsMutex);
    --task.active;
    if (task.active == 0 && task.pendingStarts == 0) task.RequestFinish();
}
