/*
 * Reads replies through a buffer that may hold more than was asked for: data is what came, used
 * how much of it is consumed. Fill appends and NextLine takes lines off; ReadBody hands out
 * buffered bytes before it turns to the socket and strips chunk framing on the way. EndChunks
 * reads the framing left after the body, so that used then stands just behind the reply. Close
 * drops the buffer and returns unconfirmed body bytes to the part table.
 */
#include "download/connection_wire.h"

#include "base/log.h"
#include "download/http_request.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tavelo::engine {

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

void Wire::Close() noexcept {
    socket.Close();
    data.clear();
    used = 0;
    asked.clear();
    keptAlive = false;
    inBody = false;
    stream = false;
    chunked = false;
    if (unconfirmedFrom < 0) return;
    const int64_t from = unconfirmedFrom;
    // Reset before the call, so a second Close cannot take the same bytes back again.
    unconfirmedFrom = -1;
    // An exception leaving a noexcept function ends the process, so whatever is thrown has to stop
    // here.
    try {
        const int64_t back = parts_.TakeBack(connection_.part, from);
        if (back == 0) return;
        doneLength_ -= back;
        Log("download",
            "body bytes after a request sent ahead were not followed by the next reply: "
            "asking for them again");
    } catch (...) {
        // A lock that cannot be had: the task is failing anyway.
    }
}

namespace {

// A chunk line longer than this is no framing of an honest server.
constexpr std::size_t kLongestChunkLine = 4096;

int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A deadline already past still gives 1 ms, never a zero or negative time-out.
    return static_cast<int>(std::max<int64_t>(1, left.count()));
}

}  // namespace

int Wire::Fill(int timeoutMs, const std::atomic<bool>& stop) {
    char chunk[4096];
    const int n = socket.Receive(chunk, sizeof chunk, timeoutMs, stop);
    if (n <= 0) return n;
    // Consumed bytes are dropped only when new ones have come. This moves the buffer's content, so
    // a line from NextLine must not be used after Fill.
    if (used > 0) {
        data.erase(0, used);
        used = 0;
    }
    data.append(chunk, static_cast<std::size_t>(n));
    return n;
}

bool Wire::CompletesPart(int64_t reached) const {
    return parts_.EndsBy(connection_.part, reached);
}

// The line is a view into data, without its LF or CR LF. kMore consumes nothing: after a Fill the
// same call starts again at used.
Wire::Line Wire::NextLine(std::string_view& line) {
    const std::string_view held = std::string_view(data).substr(used);
    const std::size_t lineEnd = held.find('\n');
    if (lineEnd == std::string_view::npos)
        return held.size() > kLongestChunkLine ? Line::kBad : Line::kMore;
    if (lineEnd > kLongestChunkLine) return Line::kBad;
    line = held.substr(0, lineEnd);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    used += lineEnd + 1;
    return Line::kRead;
}

int Wire::ReadBody(char* buffer, int size, int timeoutMs, const std::atomic<bool>& stop) {
    // One deadline for the whole call, so framing that arrives in small pieces does not start the
    // time-out anew with each Fill.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!chunked || chunkLeft > 0) {
            const std::size_t held = data.size() - used;
            // Never reads past the chunk, since framing follows it: with size 10 and 4 bytes left
            // in the chunk, 4 are asked for.
            const int most = chunked ? static_cast<int>(std::min<int64_t>(size, chunkLeft)) : size;
            int n = 0;
            if (held > 0) {
                n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(most), held));
                std::memcpy(buffer, data.data() + used, static_cast<std::size_t>(n));
                used += static_cast<std::size_t>(n);
            } else {
                n = socket.Receive(buffer, most, MsLeft(deadline), stop);
            }
            if (chunked && n > 0) {
                chunkLeft -= n;
                // The chunk's data is followed by a line end of its own, which the next call must
                // take off before it can read a size.
                chunkEndPending = chunkLeft == 0;
            }
            // The part was cut below a request sent ahead: bytes that would
            // complete it cannot wait for the next reply's status line, so
            // the unconfirmed ones are asked again on a new socket.
            if (n > 0 && unconfirmedFrom >= 0 && CompletesPart(at + n)) return -1;
            return n;
        }
        std::string_view line;
        const Line read = NextLine(line);
        if (read == Line::kBad) return -1;
        if (read == Line::kMore) {
            const int n = Fill(MsLeft(deadline), stop);
            if (n <= 0) return n;
            continue;
        }
        if (chunkEndPending) {
            if (!line.empty()) return -1;  // a chunk longer than its size said
            chunkEndPending = false;
            continue;
        }
        const auto next = ParseChunkSize(line);
        if (!next) return -1;
        if (*next == 0) return 0;  // the chunks end before the announced end
        chunkLeft = *next;
    }
}

Wire::ChunksEnd Wire::EndChunks(int timeoutMs, const std::atomic<bool>& stop) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool lastChunk = false;
    std::size_t read = 0;
    for (;;) {
        // Bytes left in a chunk mean more body than expected. The count of bytes read keeps
        // endless trailer lines from holding the connection here.
        if (chunkLeft > 0 || read > kReplyHeaderLimit) return ChunksEnd::kOverrun;
        std::string_view line;
        const Line next = NextLine(line);
        if (next == Line::kBad) return ChunksEnd::kOverrun;
        if (next == Line::kMore) {
            // Whatever the cause, a Fill without bytes counts as quiet.
            if (Fill(MsLeft(deadline), stop) <= 0) return ChunksEnd::kQuiet;
            continue;
        }
        read += line.size() + 1;
        if (chunkEndPending) {
            if (!line.empty()) return ChunksEnd::kOverrun;
            chunkEndPending = false;
        } else if (!lastChunk) {
            const auto size = ParseChunkSize(line);
            if (!size || *size != 0) return ChunksEnd::kOverrun;  // more than announced
            // The reply is not over yet: for "0", "X: y" and an empty line, the first sets this,
            // the second is skipped and the third gives kDone.
            lastChunk = true;
        } else if (line.empty()) {
            chunked = false;
            return ChunksEnd::kDone;
        }  // else a trailer line, of no use here
    }
}

}  // namespace tavelo::engine
