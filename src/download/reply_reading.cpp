#include "download/reply_reading.h"

#include "base/log.h"
#include "download/connection_retry.h"

#include <string>
#include <string_view>

namespace tavelo::engine {

namespace {

// The first line of a reply header.
std::string_view StatusLine(std::string_view header) {
    return header.substr(0, header.find_first_of("\r\n"));
}

// Interim replies (100 Continue, 103 Early Hints) read before the final one.
constexpr int kMaxInterimReplies = 16;

}  // namespace

bool FailOpened(FailureRecord& failure, Opened opened) {
    switch (opened) {
        case Opened::kTooLong:
            return failure.Set(FailureReason::kHeaderTooLong);
        case Opened::kNotHttp:
            return failure.Set(FailureReason::kNotHttp);
        case Opened::kBadFraming:
            return failure.Set(FailureReason::kUnsupportedFraming);
        case Opened::kStopped:
            return failure.Set(FailureReason::kStopped);
        case Opened::kOk:
        case Opened::kNetwork:
            break;
    }
    return failure.Set(FailureReason::kNetworkError);
}

namespace {

// After a chunked body: its last chunk and trailers read off the wire; kOk
// when the next reply's header may follow.
Opened EndChunkedBody(const std::atomic<bool>& stop, Wire& wire, int timeoutMs) {
    const Wire::ChunksEnd end = wire.EndChunks(timeoutMs, stop);
    if (stop) return Opened::kStopped;
    if (end == Wire::ChunksEnd::kQuiet) return Opened::kNetwork;
    if (end == Wire::ChunksEnd::kOverrun) {
        Log("download", "a chunked reply runs past its announced end");
        return Opened::kNotHttp;
    }
    return Opened::kOk;
}

// What the wire holds: kOk with the length of a whole final header, or 0
// while more must come; interim replies held are skipped (interim counts
// them).
Opened LookAtHeld(Wire& wire, int& interim, std::size_t& headerLength) {
    for (;;) {
        headerLength = 0;
        const std::string_view held = std::string_view(wire.data).substr(wire.used);
        if (held.empty()) return Opened::kOk;
        if (ClassifyReplyStart(held) == ReplyStart::kNotHttp) {
            Log("download", "the reply is not HTTP");
            return Opened::kNotHttp;
        }
        headerLength = ReplyHeaderLength(held);
        if (headerLength == 0 ? held.size() > kReplyHeaderLimit
                              : headerLength > kReplyHeaderLimit) {
            Log("download", "reply header too long");
            return Opened::kTooLong;
        }
        if (headerLength == 0 || !IsInterimReply(held.substr(0, headerLength))) return Opened::kOk;
        if (++interim > kMaxInterimReplies) {
            Log("download", "too many interim replies");
            return Opened::kTooLong;
        }
        Log("download", "interim reply: " + std::string(StatusLine(held)));
        wire.used += headerLength;
    }
}

// Receives until the wire holds a whole final header; kOk with its length.
Opened ReceiveHeader(const std::atomic<bool>& stop, Wire& wire, int timeoutMs,
                     std::size_t& headerLength) {
    int interim = 0;
    char chunk[4096];
    for (;;) {
        const Opened held = LookAtHeld(wire, interim, headerLength);
        if (held != Opened::kOk || headerLength != 0) return held;
        const int n = wire.socket.Receive(chunk, sizeof chunk, timeoutMs, stop);
        if (stop) return Opened::kStopped;
        if (n <= 0) return Opened::kNetwork;
        if (wire.used > 0) {
            wire.data.erase(0, wire.used);
            wire.used = 0;
        }
        wire.data.append(chunk, static_cast<std::size_t>(n));
    }
}

// The held header of headerLength bytes parsed into reply and taken off the
// wire, its framing checked.
Opened TakeHeader(Wire& wire, std::size_t headerLength, ReplyHeader& reply) {
    const std::string_view header = std::string_view(wire.data).substr(wire.used, headerLength);
    Log("download", "reply: " + std::string(StatusLine(header)));
    auto parsed = ParseReplyHeader(header);
    wire.used += headerLength;
    if (!parsed) {
        Log("download", "malformed status line");
        return Opened::kNotHttp;
    }
    reply = std::move(*parsed);
    // A body framed otherwise than in chunks of a range, or lengths that
    // disagree, would put foreign bytes into the file or cut it. (A chunked
    // 200 has no size; the bodies of other statuses are never read.)
    const bool fileBody = reply.status == 200 || reply.status == 206;
    const bool readable =
        reply.chunked && reply.status == 206 && !reply.contentLength && !reply.lengthInvalid;
    if (reply.lengthInvalid || (fileBody && reply.transferEncoding && !readable)) {
        Log("download",
            "a body framed by Transfer-Encoding, or Content-Length lines that disagree");
        return Opened::kBadFraming;
    }
    return Opened::kOk;
}

// The header of the oldest request, which must start where the wire's data
// does.
Opened ReadHeaderInPlace(ServerFindings& server, const std::atomic<bool>& stop, Wire& wire,
                         ReplyHeader& reply, int timeoutMs) {
    if (wire.chunked) {
        const Opened ended = EndChunkedBody(stop, wire, timeoutMs);
        if (ended != Opened::kOk) return ended;
    }
    std::size_t headerLength = 0;
    Opened opened = ReceiveHeader(stop, wire, timeoutMs, headerLength);
    if (opened == Opened::kOk) opened = TakeHeader(wire, headerLength, reply);
    if (opened == Opened::kOk && wire.timing) {
        server.RoundTripTook(NowNs() - wire.sentNs);
        wire.timing = false;
    }
    return opened;
}

}  // namespace

ReplyChecks ReplyChecksOf(DownloadTask& task) {
    return ReplyChecks{task.total, task.versions, task.failure, task.server, task.parts};
}

Opened ReadHeader(ServerFindings& server, const std::atomic<bool>& stop, Wire& wire,
                  ReplyHeader& reply, int timeoutMs) {
    const bool ahead = !wire.asked.empty() && wire.asked.front().ahead;
    const Opened opened = ReadHeaderInPlace(server, stop, wire, reply, timeoutMs);
    if (opened == Opened::kOk || opened == Opened::kBadFraming) {
        wire.Confirmed();  // a status line right after the body
    } else if (ahead && opened == Opened::kNotHttp) {
        // The body before ended short or ran long: a server that frames its
        // replies so gets no more requests sent ahead.
        server.RefusesPipelining();
        Log("download",
            "the reply to a request sent ahead is not in place: none sent ahead any more");
    }
    return opened;
}

// Only the start must equal what was asked; the reply may end elsewhere. From position 1000,
// "1000-1999/5000" fits if Content-Length is absent or 1000. A total of 0 or less skips the size
// comparison.
bool RangeReplyFits(const ReplyHeader& reply, int64_t position, int64_t total) {
    if (!reply.rangeStart || !reply.rangeLast || !reply.rangeTotal) return false;
    if (*reply.rangeStart != position || *reply.rangeLast < *reply.rangeStart) return false;
    if (*reply.rangeTotal <= *reply.rangeLast) return false;
    if (total > 0 && *reply.rangeTotal != total) return false;
    if (reply.contentLength && *reply.contentLength != *reply.rangeLast - *reply.rangeStart + 1)
        return false;
    return true;
}

Accepted AcceptBody(const ReplyChecks& checks, Wire& wire, const ReplyHeader& reply) {
    const Asked asked = wire.asked.front();
    const int64_t total = checks.total;
    if (!checks.versions.Matches(wire.host, FileVersion{reply.etag, reply.lastModified})) {
        FailFileChanged(checks.failure);
        return Accepted::kError;
    }
    wire.closesAfter = reply.closes;
    wire.keptAlive = !reply.closes;
    wire.replyBytes = 0;
    if (reply.status == 206) {
        // Bytes from anywhere else, or of another version of the file, would
        // land in the file as if they belonged there.
        if (!RangeReplyFits(reply, asked.from, total)) {
            Log("download", "Content-Range does not match the requested range of this file");
            if (total > 0 && reply.rangeTotal && *reply.rangeTotal != total) {
                FailFileChanged(checks.failure);  // another size: another file
            } else if (asked.ahead) {
                // A middlebox may answer requests in a row with ranges of its
                // own; asked one at a time, the range comes as asked.
                checks.server.RefusesPipelining();
                Log("download",
                    "a reply to a request sent ahead with another range: asking again, "
                    "none sent ahead any more");
                return Accepted::kAskAgain;
            } else {
                checks.failure.Set(FailureReason::kBadRange);
            }
            return Accepted::kError;
        }
        wire.at = asked.from;
        // The part ends at the reply's announced end, whatever follows it.
        wire.end = *reply.rangeLast + 1;
        wire.chunked = reply.chunked;
        wire.chunkLeft = 0;
        wire.chunkEndPending = false;
        wire.stream = !asked.Ranged();
        wire.inBody = true;
        return Accepted::kBody;
    }
    if (reply.status != 200) {
        checks.failure.Set(FailureReason::kStatus, reply.status);
        return Accepted::kError;
    }
    if (reply.contentLength != total) {
        FailFileChanged(checks.failure);
        return Accepted::kError;
    }
    // The whole file: the server ignores ranges. The body is read as a stream
    // from the file's first byte, into whatever parts nobody else holds.
    wire.at = 0;
    wire.end = total;
    wire.stream = true;
    wire.inBody = true;
    if (asked.Ranged()) checks.parts.RefuseRanges();
    return Accepted::kBody;
}

Refused AfterRefusedFirstRange(const ReplyHeader& reply, Asked& asked) {
    if (reply.status != 416 || !asked.Ranged() || asked.from != 0) return Refused::kFinal;
    if (!reply.rangeTotal) {
        asked = Asked{};
        return Refused::kAskAgain;
    }
    if (*reply.rangeTotal == 0) return Refused::kEmptyFile;
    // A size the asked range fits into: the refusal has another reason.
    if (*reply.rangeTotal >= asked.to) return Refused::kFinal;
    asked.to = *reply.rangeTotal;
    return Refused::kAskAgain;
}

}  // namespace tavelo::engine
