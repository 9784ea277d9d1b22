// What a connection's parts share: the clock, where its requests go, and the
// socket with the requests sent on it and the reply being read.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "download/download_task.h"
#include "download/part_table.h"
#include "download/socket.h"

namespace tavelo::engine {

using Clock = std::chrono::steady_clock;

int64_t NowNs();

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
    int64_t to = 0;      // one past the last byte; 0 with from 0: no Range line
    bool ahead = false;  // sent while an earlier reply on its socket was still coming
    bool Ranged() const { return from > 0 || to > 0; }
};

// One socket, the requests sent on it and the reply being read.
struct Wire {
    // Body bytes go into the connection's part of parts, counted in
    // doneLength (which gives back bytes asked for again).
    Wire(PartTable& parts, std::atomic<int64_t>& doneLength, const Connection& connection)
        : parts_(parts), doneLength_(doneLength), connection_(connection) {}
    ~Wire() { Close(); }
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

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
    bool redirected = false;  // the current request was sent after a redirect
    std::string host;         // where the requests went, as the versions know it
    // A server that ends a reply short and answers the request sent ahead at
    // once puts the next reply's head where the body's last bytes belong.
    // So body bytes from here on, received after a request was sent ahead,
    // count only once the next reply's status line is seen right after the
    // body; -1 when there are none.
    int64_t unconfirmedFrom = -1;
    // A chunked body: the data bytes left in the current chunk, and whether
    // the CR LF that ends a chunk comes next.
    bool chunked = false;
    int64_t chunkLeft = 0;
    bool chunkEndPending = false;

    // Body bytes, at most size: what the wire holds first, then the socket,
    // waiting at most timeoutMs; a chunked body comes without its framing.
    // > 0 bytes, 0 the peer closed (or the chunks ended early), -1 error,
    // time-out, stop or broken framing.
    int ReadBody(char* buffer, int size, int timeoutMs, const std::atomic<bool>& stop);
    // After a chunked body's announced end: reads its last chunk and
    // trailers. kOverrun: more data follows, or broken framing; the reply
    // ran past its announced end.
    enum class ChunksEnd { kDone, kQuiet, kOverrun };
    ChunksEnd EndChunks(int timeoutMs, const std::atomic<bool>& stop);

    // Marks the body bytes from wire.at on as unconfirmed, for a request
    // sent ahead now.
    void SentAhead() {
        if (unconfirmedFrom < 0) unconfirmedFrom = at;
    }
    // The next reply's head was read in place: the body before it holds.
    void Confirmed() { unconfirmedFrom = -1; }
    // Drops the socket; unconfirmed body bytes go back to the part, to be
    // asked for again. Never throws.
    void Close() noexcept;

  private:
    // Whether body bytes up to reached would complete the connection's part.
    bool CompletesPart(int64_t reached) const;
    // Appends what the socket gives within timeoutMs; its Receive result.
    int Fill(int timeoutMs, const std::atomic<bool>& stop);
    enum class Line { kRead, kMore, kBad };
    // The next line of the framing into line, through its LF.
    Line NextLine(std::string_view& line);

    PartTable& parts_;
    std::atomic<int64_t>& doneLength_;
    const Connection& connection_;
};

// Requests go to a proxy, with the whole address.
inline bool ViaProxy(const DownloadTask& task) {
    return !task.request.proxy.empty();
}

// The request's receive time-out, the longest any wait for the server lasts.
inline int64_t ReceiveTimeoutNs(const DownloadTask& task) {
    return static_cast<int64_t>(task.request.receiveTimeoutMs) * 1'000'000;
}

}  // namespace tavelo::engine
