// One connection of a download task: request, reply header, receiving into
// the mapped file, retries, and taking further parts.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "update/download/download_task.h"
#include "update/download/http_request.h"
#include "update/download/location_resolve.h"
#include "update/download/socket.h"

namespace {

constexpr int kBufferSize = 20480;
constexpr int kMaxRedirects = 20;
// Interim replies (100 Continue, 103 Early Hints) read before the final one.
constexpr int kMaxInterimReplies = 16;
constexpr auto kStopLook = std::chrono::milliseconds(10);
constexpr auto kPaceSlack = std::chrono::milliseconds(20);

using Clock = std::chrono::steady_clock;

struct Stream {
    Socket socket;
    std::string pending;  // body bytes that came with the reply header
    std::size_t pendingUsed = 0;
    int64_t position = 0;    // file offset of the next byte the stream yields
    bool wholeFile = false;  // a 200 reply: the file from its first byte
};

// kNetwork may be retried; the others are final (their reason recorded).
enum class Opened { kOk, kNetwork, kTooLong, kBadReply, kNameFailed };
enum class Received { kDone, kNetwork, kStopped };

intptr_t Ref(const Connection& connection) {
    return reinterpret_cast<intptr_t>(&connection);
}

// Sleeps until the deadline, looking at the stop flag every 10 ms.
bool SleepUnlessStopped(const DownloadTask& task, Clock::time_point until) {
    while (Clock::now() < until) {
        if (task.stop) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(kStopLook, until - Clock::now()));
    }
    return !task.stop;
}

// One more attempt after a network failure, after the pause, if any are left;
// without one, the socket's failure is the reason.
bool RetryAfterPause(DownloadTask& task, int& attempts, const Stream& stream) {
    if (++attempts > task.maxRetries) return task.SetFailure(ReasonOf(stream.socket.Failure()));
    return SleepUnlessStopped(task, Clock::now() + std::chrono::milliseconds(task.retryIntervalMs));
}

int StreamRead(DownloadTask& task, Stream& stream, char* buffer, int size) {
    if (stream.pendingUsed < stream.pending.size()) {
        const int n = static_cast<int>(std::min<std::size_t>(
            static_cast<std::size_t>(size), stream.pending.size() - stream.pendingUsed));
        std::memcpy(buffer, stream.pending.data() + stream.pendingUsed,
                    static_cast<std::size_t>(n));
        stream.pendingUsed += static_cast<std::size_t>(n);
        return n;
    }
    return stream.socket.Receive(buffer, size, task.param.receiveTimeout, task.stop);
}

// Reads and drops the stream's bytes up to the file offset target.
bool SkipTo(DownloadTask& task, Stream& stream, int64_t target) {
    char scratch[kBufferSize];
    while (stream.position < target) {
        const int want = static_cast<int>(std::min<int64_t>(kBufferSize, target - stream.position));
        const int n = StreamRead(task, stream, scratch, want);
        if (n <= 0) return false;
        stream.position += n;
    }
    return true;
}

// Connects, sends the request for the file offset position and reads the
// reply header. The stream's position is left to the caller, who takes it
// from the reply.
Opened OpenStream(DownloadTask& task, Stream& stream, int64_t position, ReplyHeader& reply) {
    std::string host;
    uint16_t port = 0;
    std::string request;
    {
        std::lock_guard lock(task.targetMutex);
        host = task.connectHost;
        port = task.connectPort;
        request = BuildRequest(RequestLines{task.requestTarget, task.hostHeader, task.referer,
                                            position, !task.settings.proxy.empty()});
    }
    stream.socket.Close();
    stream.pending.clear();
    stream.pendingUsed = 0;
    stream.wholeFile = false;
    if (!stream.socket.Connect(host, port, task.param.connectTimeout, task.stop)) {
        const SocketFailure failure = stream.socket.Failure();
        task.Log(3, "connect failed: " + host + ":" + std::to_string(port));
        // A name the resolver does not know now will not be known in 5 s
        // either, and the lookup has retried a temporary failure already.
        if (failure == SocketFailure::kNameNotFound ||
            failure == SocketFailure::kNameLookupFailed) {
            task.SetFailure(ReasonOf(failure));
            return Opened::kNameFailed;
        }
        return Opened::kNetwork;
    }
    if (!stream.socket.SendAll(request, task.param.sendTimeout, task.stop)) return Opened::kNetwork;
    task.Log(1, request);
    std::string received;
    char chunk[4096];
    std::size_t headerLength = 0;
    int interim = 0;
    while (headerLength == 0) {
        const int n =
            stream.socket.Receive(chunk, sizeof chunk, task.param.receiveTimeout, task.stop);
        if (n <= 0) return Opened::kNetwork;
        received.append(chunk, static_cast<std::size_t>(n));
        for (;;) {
            if (ClassifyReplyStart(received) == ReplyStart::kNotHttp) {
                task.Log(3, "the reply is not HTTP");
                task.SetFailure(FailureReason::kNotHttp);
                return Opened::kBadReply;
            }
            headerLength = ReplyHeaderLength(received);
            if (headerLength == 0 ? received.size() > kReplyHeaderLimit
                                  : headerLength > kReplyHeaderLimit) {
                task.Log(3, "reply header too long");
                task.SetFailure(FailureReason::kHeaderTooLong);
                return Opened::kTooLong;
            }
            // An interim reply comes before the final one: skipped.
            if (headerLength == 0 ||
                !IsInterimReply(std::string_view(received).substr(0, headerLength)))
                break;
            if (++interim > kMaxInterimReplies) {
                task.SetFailure(FailureReason::kHeaderTooLong);
                return Opened::kTooLong;
            }
            task.Log(2, received.substr(0, headerLength));
            received.erase(0, headerLength);
            headerLength = 0;
            if (received.empty()) break;
        }
    }
    task.Log(2, received.substr(0, headerLength));
    auto parsed = ParseReplyHeader(std::string_view(received).substr(0, headerLength));
    if (!parsed) {
        task.Log(3, "malformed status line");
        task.SetFailure(FailureReason::kNotHttp);
        return Opened::kBadReply;
    }
    reply = std::move(*parsed);
    // The engine reads bodies as plain bytes: a framed body or lengths that
    // disagree would put foreign bytes into the file or cut it.
    if (reply.transferEncoding || reply.lengthInvalid) {
        task.Log(3, "a body framed by Transfer-Encoding, or Content-Length lines that disagree");
        task.SetFailure(FailureReason::kUnsupportedFraming);
        return Opened::kBadReply;
    }
    stream.pending = received.substr(headerLength);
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

// Follows a Location, resolved against the address asked for; http:// only.
bool ApplyRedirect(DownloadTask& task, const std::string& location) {
    std::lock_guard lock(task.targetMutex);
    const auto target = ResolveLocation(task.currentAddress, location);
    if (!target) {
        task.Log(3, "unusable Location");
        return task.SetFailure(FailureReason::kBadRedirect);
    }
    auto parts = SplitAddress(*target);
    if (!parts || parts->protocol != Protocol::kHttp)
        return task.SetFailure(FailureReason::kBadRedirect);
    const bool viaProxy = !task.settings.proxy.empty();
    if (!viaProxy) {
        task.connectHost = parts->hostName;
        task.connectPort = parts->port;
    }
    task.hostHeader = parts->hostPart;
    task.requestTarget = viaProxy ? *target : parts->path;
    task.currentAddress = *target;
    return true;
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

// The first request: redirects, the size, the plan and the file.
bool OpenFirst(DownloadTask& task, Connection& connection, Stream& stream, int& attempts) {
    if (task.address.protocol != Protocol::kHttp || (task.param.mode & kModeUpload) != 0) {
        task.Log(3, "only HTTP downloads are supported");
        return task.SetFailure(FailureReason::kUnsupportedAddress);
    }
    int redirects = 0;
    for (;;) {
        ReplyHeader reply;
        const Opened opened = OpenStream(task, stream, 0, reply);
        if (opened == Opened::kNetwork) {
            if (!RetryAfterPause(task, attempts, stream)) return false;
            continue;
        }
        if (opened != Opened::kOk) return false;
        if (reply.status == 301 || reply.status == 302) {
            if (reply.location.empty()) return task.SetFailure(FailureReason::kBadRedirect);
            if (++redirects > kMaxRedirects)
                return task.SetFailure(FailureReason::kTooManyRedirects);
            if (!ApplyRedirect(task, reply.location)) return false;
            continue;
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
        stream.position = 0;
        task.total = total;
        {
            std::lock_guard lock(task.partsMutex);
            task.parts = PlanParts(total, task.param.connections);
            if (!task.parts.empty()) {
                connection.part = 0;
                task.parts[0].held = true;
                task.parts[0].confirmed = true;
            }
            stream.wholeFile = reply.status == 200;
            if (stream.wholeFile) task.streamOwner = &connection;
        }
        if (!PrepareFile(task, total)) return false;
        task.PostEvent(DownloadEvent::kTotalSize, task.Reference(), total,
                       reinterpret_cast<intptr_t>(task.localPath));
        const int further = static_cast<int>(task.parts.size()) - 1;
        if (further > 0) {
            std::lock_guard lock(task.connectionsMutex);
            ++task.pendingStarts;
            TaskMessage start{TaskMessage::Kind::kStartConnections};
            start.value = further;
            task.Post(std::move(start));
        }
        return true;
    }
}

// A request for the connection's part from its current position.
bool OpenForPart(DownloadTask& task, Connection& connection, Stream& stream, int& attempts) {
    for (;;) {
        int64_t position = 0;
        {
            std::lock_guard lock(task.partsMutex);
            position = task.parts[connection.part].position;
        }
        ReplyHeader reply;
        const Opened opened = OpenStream(task, stream, position, reply);
        if (opened == Opened::kNetwork) {
            if (!RetryAfterPause(task, attempts, stream)) return false;
            continue;
        }
        if (opened != Opened::kOk) return false;
        const int64_t total = task.total;
        if (reply.status == 206) {
            // Bytes from anywhere else, or of another version of the file,
            // would land in the file as if they belonged there.
            if (!RangeReplyFits(reply, position, total)) {
                task.Log(3, "Content-Range does not match the requested range of this file");
                const bool otherSize = reply.rangeTotal && *reply.rangeTotal != total;
                return task.SetFailure(otherSize ? FailureReason::kFileChanged
                                                 : FailureReason::kBadRange);
            }
            stream.position = position;
            std::lock_guard lock(task.partsMutex);
            task.parts[connection.part].confirmed = true;
            return true;
        }
        if (reply.status != 200) return task.SetFailure(FailureReason::kStatus, reply.status);
        if (reply.contentLength != total) return task.SetFailure(FailureReason::kFileChanged);
        // The whole file again: the server ignores ranges. The stream begins
        // at the file's first byte whatever was asked for; one connection reads
        // the file on, and the others give their parts to it.
        stream.wholeFile = true;
        stream.position = 0;
        {
            std::lock_guard lock(task.partsMutex);
            if (position > 0) task.rangesRefused = true;
            if (task.streamOwner != nullptr && task.streamOwner != &connection)
                return task.SetFailure(FailureReason::kRangesRefused);
            task.streamOwner = &connection;
            task.parts[connection.part].confirmed = true;
        }
        if (SkipTo(task, stream, position)) return true;
        {
            std::lock_guard lock(task.partsMutex);
            if (task.streamOwner == &connection) task.streamOwner = nullptr;
        }
        if (!RetryAfterPause(task, attempts, stream)) return false;
    }
}

// Writes the buffered bytes into the file at their offset.
void Flush(DownloadTask& task, Connection& connection, const char* buffer, int& used,
           int64_t& bufferStart) {
    if (used == 0) return;
    if (!task.file.Reserve(bufferStart, used)) {
        // A full disk: a file error, which ends the task as a failure.
        task.Log(3, "no room on the disk for the file");
        task.SetFailure(FailureReason::kDiskFull);
        task.Fail();
        used = 0;
        return;
    }
    std::memcpy(task.file.Data() + bufferStart, buffer, static_cast<std::size_t>(used));
    std::lock_guard lock(task.partsMutex);
    task.parts[connection.part].written += used;
    bufferStart += used;
    used = 0;
}

// With a speed limit, how much one receive may ask for: a tenth of the
// connection's even share of the limit, so that the pauses stay short.
int SpeedShare(DownloadTask& task) {
    std::lock_guard lock(task.connectionsMutex);
    return std::max(1, task.param.speedLimit / std::max(1, task.active) / 10);
}

// With a speed limit, the time until which a connection that has just received
// n bytes waits. One schedule for the whole task: the connections take turns
// on it, so together they keep to the limit, and each gets an even share.
Clock::time_point PaceAfter(DownloadTask& task, int n) {
    std::lock_guard lock(task.paceMutex);
    // Time not used (every connection waiting for the network) is saved up
    // only as far as the pauses overshoot, so that a burst stays small.
    const auto now = Clock::now();
    if (task.paceNext == Clock::time_point{}) task.paceNext = now;  // the task's first bytes
    if (task.paceNext < now - kPaceSlack) task.paceNext = now - kPaceSlack;
    task.paceNext += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(n) / task.param.speedLimit));
    return task.paceNext;
}

bool AllPartsComplete(const DownloadTask& task) {
    for (const FilePart& part : task.parts) {
        if (!part.Complete()) return false;
    }
    return true;
}

Received ReceivePart(DownloadTask& task, Connection& connection, Stream& stream) {
    char buffer[kBufferSize];
    int used = 0;
    int64_t bufferStart = stream.position;
    const int block = std::max(1, task.param.receiveBlock);
    for (;;) {
        if (task.stop) {
            Flush(task, connection, buffer, used, bufferStart);
            return Received::kStopped;
        }
        int64_t need = 0;
        {
            std::lock_guard lock(task.partsMutex);
            need = task.parts[connection.part].Remaining();
        }
        if (need <= 0) {
            Flush(task, connection, buffer, used, bufferStart);
            return Received::kDone;
        }
        int ask = static_cast<int>(std::min<int64_t>({block, kBufferSize - used, need}));
        if (task.param.speedLimit > 0) ask = std::min(ask, SpeedShare(task));
        const int n = StreamRead(task, stream, buffer + used, ask);
        if (n <= 0) {
            Flush(task, connection, buffer, used, bufferStart);
            return task.stop ? Received::kStopped : Received::kNetwork;
        }
        stream.position += n;
        int kept = n;
        bool complete = false;
        {
            std::lock_guard lock(task.partsMutex);
            FilePart& part = task.parts[connection.part];
            kept = static_cast<int>(std::min<int64_t>(n, part.Remaining()));
            part.position += kept;
            complete = part.Complete();
        }
        task.doneLength += static_cast<uint32_t>(kept);
        task.PostEvent(DownloadEvent::kReceived, Ref(connection), kept, 0);
        used += kept;
        if (used == kBufferSize || complete) Flush(task, connection, buffer, used, bufferStart);
        if (task.param.speedLimit > 0 && !SleepUnlessStopped(task, PaceAfter(task, n))) {
            Flush(task, connection, buffer, used, bufferStart);
            return Received::kStopped;
        }
    }
}

struct NextPart {
    int part = -1;
    bool keepStream = false;
};

// After a complete part: a free part with a new request, or half of the
// largest one left. Only where the server refuses ranges does the whole-file
// stream go on into the part it reaches next, since nothing else can be had.
NextPart TakeNextPart(DownloadTask& task, Connection& connection, Stream& stream) {
    for (;;) {
        std::unique_lock lock(task.partsMutex);
        task.parts[connection.part].held = false;
        if (task.stop) return {};
        if (task.rangesRefused && stream.wholeFile && task.streamOwner == &connection) {
            const auto next =
                std::find_if(task.parts.begin(), task.parts.end(),
                             [&](const FilePart& p) { return p.start == stream.position; });
            if (next != task.parts.end()) {
                const int index = static_cast<int>(next - task.parts.begin());
                if (next->Complete()) {
                    const int64_t end = next->end;
                    lock.unlock();
                    if (!SkipTo(task, stream, end)) return {};
                    continue;
                }
                if (!next->held) {
                    next->held = true;
                    next->confirmed = true;
                    connection.part = index;
                    const int64_t from = next->position;
                    lock.unlock();
                    if (!SkipTo(task, stream, from)) return {index, false};
                    return {index, true};
                }
                if (!next->confirmed) {
                    // Its holder has no reply yet: it will give the part back.
                    lock.unlock();
                    if (!SleepUnlessStopped(task, Clock::now() + kStopLook)) return {};
                    continue;
                }
            }
        }
        if (task.streamOwner == &connection) task.streamOwner = nullptr;
        stream.wholeFile = false;
        int part = FirstFreePart(task.parts);
        if (part < 0 && task.rangesRefused) {
            // A part whose holder has no reply yet comes free when that reply
            // turns out to be the whole file again.
            const bool waiting = std::any_of(
                task.parts.begin(), task.parts.end(),
                [](const FilePart& p) { return p.held && !p.confirmed && !p.Complete(); });
            if (!waiting) return {};
            lock.unlock();
            if (!SleepUnlessStopped(task, Clock::now() + kStopLook)) return {};
            continue;
        }
        if (part < 0) part = SplitLargestPart(task.parts);
        if (part < 0) return {};
        task.parts[part].held = true;
        connection.part = part;
        return {part, false};
    }
}

bool Work(DownloadTask& task, Connection& connection) {
    Stream stream;
    int attempts = 0;
    if (connection.first) {
        if (!OpenFirst(task, connection, stream, attempts)) return false;
        if (connection.part < 0) return true;  // an empty file
    } else if (!OpenForPart(task, connection, stream, attempts)) {
        return false;
    }
    {
        std::lock_guard lock(task.partsMutex);
        const FilePart& part = task.parts[connection.part];
        task.PostEvent(DownloadEvent::kFirstPart, Ref(connection), part.position,
                       static_cast<intptr_t>(part.end));
    }
    for (;;) {
        const Received received = ReceivePart(task, connection, stream);
        if (received == Received::kStopped) return false;
        if (received == Received::kNetwork) {
            {
                std::lock_guard lock(task.partsMutex);
                if (task.streamOwner == &connection) task.streamOwner = nullptr;
            }
            if (!RetryAfterPause(task, attempts, stream)) return false;
            if (!OpenForPart(task, connection, stream, attempts)) return false;
            continue;
        }
        {
            // The task ends as soon as the file is complete.
            std::lock_guard lock(task.partsMutex);
            if (AllPartsComplete(task)) {
                task.parts[connection.part].held = false;
                task.RequestFinish();
                return true;
            }
        }
        const NextPart next = TakeNextPart(task, connection, stream);
        if (next.part < 0) return !task.stop;
        {
            std::lock_guard lock(task.partsMutex);
            const FilePart& part = task.parts[next.part];
            task.PostEvent(DownloadEvent::kFurtherPart, Ref(connection), part.position,
                           static_cast<intptr_t>(part.end));
        }
        if (!next.keepStream) {
            stream.socket.Close();
            if (!OpenForPart(task, connection, stream, attempts)) return false;
        }
    }
}

}  // namespace

// No exception leaves the thread: one inside the connection's work (an
// allocation that failed, for one) ends the task as a failed download.
void RunConnection(DownloadTask& task, Connection& connection) {
    bool ended = false;
    try {
        task.PostEvent(DownloadEvent::kConnectionStarted, Ref(connection), 0, 0);
        ended = Work(task, connection);
    } catch (...) {
        task.SetFailure(FailureReason::kInternalError);
        task.Fail();
    }
    int64_t reached = 0;
    {
        std::lock_guard lock(task.partsMutex);
        if (connection.part >= 0 && connection.part < static_cast<int>(task.parts.size())) {
            FilePart& part = task.parts[connection.part];
            reached = part.position;
            part.held = false;
            part.confirmed = false;
        }
        if (task.streamOwner == &connection) task.streamOwner = nullptr;
    }
    try {
        task.PostEvent(ended ? DownloadEvent::kConnectionEnded : DownloadEvent::kConnectionFailed,
                       Ref(connection), reached, 0);
    } catch (...) {
        task.Fail();
    }
    std::lock_guard lock(task.connectionsMutex);
    --task.active;
    if (task.active == 0 && task.pendingStarts == 0) task.RequestFinish();
}
