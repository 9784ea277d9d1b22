#include "download/download_task.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "base/log.h"
#include "download/part_schedule.h"
#include "download/part_taking.h"

namespace tavelo::engine {

namespace {

constexpr auto kIdleWait = std::chrono::milliseconds(100);

// The end of the task: every connection ends, the file is kept only when it is
// complete, and the result is known before kTaskEnded.
int64_t FinishTask(DownloadTask& task) {
    task.stop = true;
    for (std::thread& thread : task.threads) {
        if (thread.joinable()) thread.join();
    }
    const bool complete =
        task.file.created && task.parts.AllComplete() && !task.stopping && !task.failure.Failed();
    if (complete) {
        task.file.output.Close();
    } else {
        task.file.output.Discard();
    }
    task.succeeded = complete;
    if (!complete) {
        // A stopped task, or connections that all ended without a reason.
        if (task.stopping) task.failure.Set(FailureReason::kStopped);
        task.failure.Set(task.parts.RangesRefused() ? FailureReason::kRangesRefused
                                                    : FailureReason::kIncomplete);
    }
    return task.stopping ? task.parts.Written() : task.total.load();
}

}  // namespace

void DownloadTask::Post(const TaskMessage& message) {
    {
        std::lock_guard lock(queueMutex);
        queue.push_back(message);
    }
    queueSignal.notify_one();
}

void DownloadTask::PostConnection(const ConnectionEvent& event) {
    if (!listener || !listener->WantsConnectionEvents()) return;
    TaskMessage message{TaskMessage::Kind::kConnection};
    message.connection = event;
    Post(message);
}

void DownloadTask::PostTotalSize(int64_t size) {
    if (!listener) return;
    TaskMessage message{TaskMessage::Kind::kTotalSize};
    message.total = size;
    Post(message);
}

void DownloadTask::RequestFinish() {
    {
        std::lock_guard lock(queueMutex);
        // What was queued before the request is still delivered, as if the
        // request were queued behind it.
        if (!finishRequested) finishAfter = queue.size();
        finishRequested = true;
    }
    queueSignal.notify_one();
}

void DownloadTask::Log(std::string_view line) const {
    tavelo::Log("download", line);
}

void StartConnections(DownloadTask& task, int count, bool first) {
    std::lock_guard lock(task.connectionsMutex);
    for (int i = 0; i < count && !task.stopping; ++i) {
        auto connection = std::make_unique<Connection>();
        connection->number = static_cast<int>(task.connections.size());
        connection->first = first;
        // Room first: once its thread runs, the connection must be kept.
        task.connections.reserve(task.connections.size() + 1);
        task.threads.reserve(task.threads.size() + 1);
        if (!first) {
            ScheduleView view;
            view.nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
            view.firstByteDelay = 2 * static_cast<double>(task.server.RoundTripNs()) / 1e9;
            view.takerHeaderWaitNs = ConnectionTimings{}.HeaderWaitNs(
                int64_t{task.request.receiveTimeoutMs} * 1'000'000, task.server.SlowestHeaderNs());
            connection->part = task.parts.TakeForNew(view);
            if (connection->part < 0) break;
        }
        try {
            task.threads.emplace_back(RunConnection, std::ref(task), std::ref(*connection));
        } catch (const std::system_error&) {
            task.parts.GiveBack(connection->part);
            break;
        }
        ++task.active;
        task.connections.push_back(std::move(connection));
    }
    --task.pendingStarts;
    if (task.active == 0 && task.pendingStarts == 0) task.RequestFinish();
}

namespace {

void RunQueue(DownloadTask& task) {
    for (;;) {
        TaskMessage message{TaskMessage::Kind::kConnection};
        {
            std::unique_lock lock(task.queueMutex);
            if (task.finishRequested && task.finishAfter == 0) return;
            if (task.queue.empty()) {
                task.queueSignal.wait_for(lock, kIdleWait);
                continue;
            }
            message = task.queue.front();
            task.queue.pop_front();
            if (task.finishRequested) --task.finishAfter;
        }
        if (message.kind == TaskMessage::Kind::kStartConnections) {
            StartConnections(task, message.count, message.first);
        } else if (message.kind == TaskMessage::Kind::kTotalSize) {
            task.listener->OnTotalSize(message.total, task.file.path);
        } else {
            task.listener->OnConnection(message.connection);
        }
    }
}

}  // namespace

// No exception leaves the thread: one inside the queue (an allocation that
// failed, for one) ends the task as a failed download.
void RunTaskThread(std::shared_ptr<DownloadTask> task) {
    try {
        RunQueue(*task);
    } catch (...) {
        task->failure.FailWith(FailureReason::kInternalError);
    }
    const int64_t value = FinishTask(*task);
    if (task->succeeded) {
        LogF("download", "the task ended: complete, %lld bytes in %s",
             static_cast<long long>(value), task->file.path.c_str());
    } else {
        FailureRecord::Log("the task ended: failed: ", task->failure.Reason());
    }
    {
        std::lock_guard lock(task->queueMutex);
        task->queue.clear();
    }
    if (task->listener) {
        try {
            TaskEnd end;
            end.succeeded = task->succeeded;
            end.bytes = value;
            end.localPath = task->file.path;  // no copy
            if (!end.succeeded) end.failure = task->failure.Reason();
            task->listener->OnTaskEnded(end);
        } catch (...) {
        }
    }
    const std::shared_ptr<DownloadSlot> slot = task->slot;
    std::lock_guard lock(slot->mutex);
    if (slot->task == task) slot->task.reset();
    task.reset();
}

}  // namespace tavelo::engine
