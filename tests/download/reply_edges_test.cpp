// Replies at the edges of what HTTP allows, against the fault server: each
// row ends in the exact file or the failure it names, with the requests it
// took counted from the server's log.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

#include "fault_server_client.h"
#include "sha256.h"
#include "download/download.h"
#include "download/output_file.h"

using namespace tavelo;
using namespace tavelo::engine;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using fault_server::OutPath;
using fault_server::Port;
using fault_server::ReadFile;
using fault_server::RequestsFor;
using fault_server::ServedFile;

class EndRecorder final : public DownloadListener {
  public:
    void OnTaskEnded(const TaskEnd& end) override {
        std::lock_guard lock(mutex);
        ended = true;
        succeeded = end.succeeded;
        failure = end.failure;
        signal.notify_all();
    }
    bool WantsConnectionEvents() const override { return true; }
    void OnConnection(const ConnectionEvent& event) override {
        std::lock_guard lock(mutex);
        if (event.kind == ConnectionEvent::Kind::kStarted) ++connections;
        if (event.kind == ConnectionEvent::Kind::kFirstPart ||
            event.kind == ConnectionEvent::Kind::kFurtherPart)
            ++takes;
    }
    std::mutex mutex;
    std::condition_variable signal;
    bool ended = false;
    bool succeeded = false;
    TaskFailure failure;
    int connections = 0;
    int takes = 0;  // parts taken, the first ones and the pieces cut later
};

struct EdgeRow {
    const char* name;
    const char* mode;
    const char* file;  // a fixed file of the server's, or "empty"
    int connections;
    FailureReason outcome;  // kNone: the exact file
    int mostRequests;
    int fewestRequests = 1;
    // Redirects a new connection follows before it reaches the file.
    int hops = 0;
    // The address, with %s for the port, the mode and the file; empty: on
    // 127.0.0.1.
    const char* address = "";
    // Bytes per second for the task; 0: none.
    int64_t speedLimit = 0;
};

void PrintTo(const EdgeRow& row, std::ostream* out) {
    *out << row.name;
}

std::string RowName(const testing::TestParamInfo<EdgeRow>& row) {
    return row.param.name;
}

class EdgeRows : public testing::TestWithParam<EdgeRow> {};

TEST_P(EdgeRows, ExactFileOrNamedFailureInCountedRequests) {
    const EdgeRow& row = GetParam();
    // A file of the run's own, so that parallel rows, a row run again
    // (ctest --repeat) and the server's per-file counters and log never meet.
    const std::string served = std::string("edge_") + row.name + "_" +
                               std::to_string(Clock::now().time_since_epoch().count()) + ".bin";
    {
        std::ofstream copy(ServedFile(served), std::ios::binary);
        if (std::string(row.file) != "empty") copy << ReadFile(ServedFile(row.file));
    }
    const std::string source = ReadFile(ServedFile(served));
    const std::string local = OutPath(served);
    RemoveLocalFile(local);

    char address[256];
    const char* pattern = *row.address ? row.address : "http://127.0.0.1:%s/%s/%s";
    std::snprintf(address, sizeof address, pattern, Port().c_str(), row.mode, served.c_str());
    DownloadRequest request;
    request.address = address;
    request.localPath = local;
    request.connections = row.connections;
    request.connectTimeoutMs = 5000;
    request.sendTimeoutMs = 5000;
    request.receiveTimeoutMs = 10000;
    request.retryWaitMs = 200;
    request.maxTries = 5;
    request.speedLimit = row.speedLimit;
    auto recorder = std::make_shared<EndRecorder>();
    Download download;
    const auto began = Clock::now();
    ASSERT_TRUE(download.AddTask(request, recorder)) << address;
    {
        std::unique_lock lock(recorder->mutex);
        ASSERT_TRUE(
            recorder->signal.wait_for(lock, milliseconds(30000), [&] { return recorder->ended; }));
    }
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - began);
    download.Release();
    const int requests = RequestsFor(served);
    std::cout << "[ row ] " << row.name << ": " << (recorder->succeeded ? "complete" : "failed: ")
              << (recorder->succeeded ? "" : FailureText(recorder->failure)) << ", " << requests
              << " requests, " << recorder->takes << " parts taken by " << recorder->connections
              << " connections, " << took.count() << " ms\n";
    EXPECT_EQ(FailureText(recorder->failure), FailureText({row.outcome, 0}));
    EXPECT_EQ(recorder->succeeded, row.outcome == FailureReason::kNone);
    if (row.outcome == FailureReason::kNone) {
        EXPECT_EQ(Sha256Hex(ReadFile(local)), Sha256Hex(source));
        EXPECT_EQ(ReadFile(local).size(), source.size());
    } else {
        EXPECT_FALSE(LocalFileExists(local));
    }
    EXPECT_LE(requests, row.mostRequests);
    // Every request asks for a part taken, the first connection's second
    // request, a connection's redirects, or once per connection again on a
    // fresh socket: how many pieces are cut near the end varies with timing,
    // nothing else does.
    EXPECT_LE(requests, recorder->takes + 1 + recorder->connections * (row.hops + 1));
    EXPECT_GE(requests, row.fewestRequests);
    RemoveLocalFile(local);
    RemoveLocalFile(ServedFile(served));
}

constexpr FailureReason kComplete = FailureReason::kNone;

INSTANTIATE_TEST_SUITE_P(
    Replies, EdgeRows,
    testing::Values(
        // A kept-alive reply 10 bytes short, the next reply sent right after
        // it: its status line must never land in the file.
        EdgeRow{"shortahead_1", "shortahead", "random_1m.bin", 1, kComplete, 5, 3},
        // 5000 bytes short: the next reply's head and part of its body
        // where the first reply's last bytes belong.
        EdgeRow{"shortahead5000_1", "shortahead5000", "random_1m.bin", 1, kComplete, 5, 3},
        // An empty file: 416 with "bytes */0" to the first range.
        EdgeRow{"empty_normal", "normal", "empty", 5, kComplete, 1},
        EdgeRow{"empty_keepalive", "keepalive", "empty", 1, kComplete, 1},
        // 416 to a bounded range past a small file's end: asked again to
        // the size the server gave, or without an end.
        EdgeRow{"strictrange", "strictrange", "random_100000.bin", 5, kComplete, 2, 2},
        EdgeRow{"strictrangebare", "strictrangebare", "random_100000.bin", 5, kComplete, 2, 2},
        // A reply to a request sent ahead with another range: asked again.
        EdgeRow{"shiftahead_1", "shiftahead", "random_1m.bin", 1, kComplete, 4, 3},
        // Two mirrors with strong ETags of their own; a mirror with another
        // size is another file. The other mirror is met by the connections
        // that start after the first reply; unpaced, on a loaded machine the
        // first connection has the whole file from its own mirror before
        // they start (a right file, and neither row's point seen): 0.5 s at
        // the least.
        EdgeRow{"mirroretag", "mirroretag", "random_1m.bin", 5, kComplete, 16, 6, 1, "", 2 << 20},
        EdgeRow{"mirrorsize", "mirrorsize", "random_1m.bin", 5, FailureReason::kFileChanged, 16, 4,
                1, "", 2 << 20},
        // Ranged replies in chunks.
        EdgeRow{"chunkedrange_5", "chunkedrange", "random_1m.bin", 5, kComplete, 12, 2},
        EdgeRow{"chunkedrange_1", "chunkedrange", "random_1m.bin", 1, kComplete, 3, 2},
        // IPv6: a literal, and a Location to one. Behind a redirector that
        // closes every connection, how many ranges are raced varies with the
        // machine (10 to 22 requests seen).
        EdgeRow{"ipv6literal", "keepalive", "random_1m.bin", 5, kComplete, 12, 2, 0,
                "http://[::1]:%s/%s/%s"},
        EdgeRow{"redirectv6", "redirectv6", "random_1m.bin", 5, kComplete, 30, 3, 1},
        // A 6000-byte Location (a signed link): a reply header over 6000 bytes.
        EdgeRow{"redirectlong", "redirectlong", "random_1m.bin", 5, kComplete, 30, 3, 1},
        // A header over 64 KiB is still refused.
        EdgeRow{"bigheader", "bigheader", "random_1m.bin", 5, FailureReason::kHeaderTooLong, 1}),
    RowName);

}  // namespace
