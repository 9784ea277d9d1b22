// Inside a download task: its copies, parts, connections and queue.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/address.h"
#include "download/failure_reason.h"
#include "download/failure_record.h"
#include "download/file_version.h"
#include "download/pacing.h"
#include "download/retry_gate.h"
#include "download/server_findings.h"
#include "download/part_table.h"
#include "download/download_listener.h"
#include "download/download_request.h"
#include "download/task_file.h"

namespace tavelo::engine {

struct DownloadTask;

// What the Download object and its task share: the reference to the task.
struct DownloadSlot {
    std::mutex mutex;
    std::shared_ptr<DownloadTask> task;
};

struct TaskMessage {
    enum class Kind { kStartConnections, kTotalSize, kConnection } kind;
    int count = 0;       // kStartConnections: how many
    bool first = false;  // kStartConnections: the first connection
    int64_t total = 0;   // kTotalSize
    ConnectionEvent connection;
};

struct Connection {
    int number = 0;  // in the order started, from 0
    bool first = false;
    int part = -1;  // index into the parts, -1 when none
};

struct DownloadTask final : TaskFinish {
    DownloadRequest request;                     // the caller's, with the fragment cut
    std::shared_ptr<DownloadListener> listener;  // may be null
    Address address;

    // Where connections go: fixed when the task is added (a redirect moves
    // only the connection that follows it).
    std::string currentAddress;  // the address as given
    std::string connectHost;
    uint16_t connectPort = 0;
    std::string requestTarget;
    std::string hostHeader;
    std::string referer;
    // Each host's first validators: every later reply of that host must name
    // the same version of the file.
    HostVersions versions;

    std::atomic<int64_t> total{0};
    std::atomic<int64_t> doneLength{0};

    PartTable parts;
    TaskFile file;

    std::mutex queueMutex;
    std::condition_variable queueSignal;
    std::deque<TaskMessage> queue;
    std::size_t finishAfter = 0;  // messages still delivered once finish is requested

    std::mutex connectionsMutex;
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<std::thread> threads;
    int active = 0;
    int pendingStarts = 0;

    Pacing pacing;  // the speed limit's schedule, shared by the connections

    std::atomic<bool> stop{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> finishRequested{false};  // written under queueMutex
    std::atomic<bool> succeeded{false};
    ServerFindings server;  // what the connections learn of the server
    RetryGate retryGate;
    std::shared_ptr<DownloadSlot> slot;
    FailureRecord failure{stop, *this};  // why the task cannot go on

    void Post(const TaskMessage& message);
    // Queued for the listener, if it wants connection events.
    void PostConnection(const ConnectionEvent& event);
    // Queued for the listener: the total size is known.
    void PostTotalSize(int64_t size);
    // A line of the program's log, area "download". Never a password or a
    // body: addresses go through AddressForLog.
    void Log(std::string_view line) const;
    // Tells the task thread to end the task; never allocates.
    void RequestFinish() override;
};

// The task thread: runs the queue until the finish message, then reports
// kTaskEnded and detaches the task from its object.
void RunTaskThread(std::shared_ptr<DownloadTask> task);

// A connection thread.
void RunConnection(DownloadTask& task, Connection& connection);

// Starts connections for free parts (task thread); the first one when wanted.
void StartConnections(DownloadTask& task, int count, bool first);

}  // namespace tavelo::engine
