// What a connection's parts share: the clock, where its requests go, the
// socket with the requests sent on it and the reply being read, and the
// timings taken from the task.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "download/download_task.h"
#include "download/socket.h"

namespace engine {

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
    bool redirected = false;  // the current request was sent after a redirect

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

// The shortest round trip measured so far, 1 ms before the first.
int64_t RoundTripNs(const DownloadTask& task);
// Silence in a reply longer than this: the reply is asked for again.
int64_t StallNs(const DownloadTask& task);
// Requests go to a proxy, with the whole address.
inline bool ViaProxy(const DownloadTask& task) {
    return !task.request.proxy.empty();
}

}  // namespace engine
