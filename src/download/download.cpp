#include "download/download.h"

#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "download/download_task.h"
#include "download/http_request.h"
#include "download/part_schedule.h"
#include "download/part_taking.h"

namespace {

constexpr auto kIdleWait = std::chrono::milliseconds(100);
constexpr auto kReleaseLook = std::chrono::milliseconds(20);

std::string Copy(const char* text) {
    return text == nullptr ? std::string{} : std::string(text);
}

int64_t BytesWritten(const DownloadTask& task) {
    int64_t sum = 0;
    for (const FilePart& part : task.parts) sum += part.written;
    return sum;
}

// The end of the task: every connection ends, the file is kept only when it is
// complete, and the result is known before kTaskEnded.
int64_t FinishTask(DownloadTask& task) {
    task.stop = true;
    for (std::thread& thread : task.threads) {
        if (thread.joinable()) thread.join();
    }
    std::lock_guard partsLock(task.partsMutex);
    const bool complete =
        task.fileCreated && engine::AllPartsComplete(task) && !task.stopping && !task.failed;
    if (complete) {
        task.file.Close();
    } else {
        task.file.Discard();
    }
    task.succeeded = complete;
    if (!complete) {
        // A stopped task, or connections that all ended without a reason.
        if (task.stopping) task.SetFailure(FailureReason::kStopped);
        task.SetFailure(task.rangesRefused ? FailureReason::kRangesRefused
                                           : FailureReason::kIncomplete);
    }
    return task.stopping ? BytesWritten(task) : task.total.load();
}

}  // namespace

void DownloadTask::Post(TaskMessage message) {
    {
        std::lock_guard lock(queueMutex);
        queue.push_back(std::move(message));
    }
    queueSignal.notify_one();
}

void DownloadTask::PostEvent(DownloadEvent event, intptr_t a, int64_t value, intptr_t extra) {
    if (param.eventCallback == nullptr) return;
    TaskMessage message{TaskMessage::Kind::kEvent};
    message.event = static_cast<int32_t>(event);
    message.a = a;
    message.value = static_cast<int32_t>(value);
    message.extra = extra;
    Post(std::move(message));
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

void DownloadTask::Fail() {
    failed = true;
    stop = true;
    RequestFinish();
}

void DownloadTask::FailWith(FailureReason reason, int status) {
    {
        std::lock_guard lock(failureMutex);
        if (!failed) failure = TaskFailure{reason, status};
        failed = true;
    }
    Fail();
}

bool DownloadTask::SetFailure(FailureReason reason, int status) {
    std::lock_guard lock(failureMutex);
    if (failure.reason == FailureReason::kNone) failure = TaskFailure{reason, status};
    return false;
}

void DownloadTask::Log(int level, std::string line) {
    if (param.logCallback == nullptr) return;
    TaskMessage message{TaskMessage::Kind::kLog};
    message.value = level;
    message.line = std::move(line);
    Post(std::move(message));
}

void StartConnections(DownloadTask& task, int count, bool first) {
    std::lock_guard lock(task.connectionsMutex);
    for (int i = 0; i < count && !task.stopping; ++i) {
        auto connection = std::make_unique<Connection>();
        connection->first = first;
        // Room first: once its thread runs, the connection must be kept.
        task.connections.reserve(task.connections.size() + 1);
        task.threads.reserve(task.threads.size() + 1);
        if (!first) {
            std::lock_guard partsLock(task.partsMutex);
            if (task.rangesRefused || task.plainOnly) break;
            ScheduleView view;
            view.nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
            const int64_t rtt = task.roundTripNs;
            view.firstByteDelay = 2 * static_cast<double>(rtt > 0 ? rtt : 1'000'000) / 1e9;
            const Taken taken = TakePart(task.parts, view);
            if (taken.part < 0) break;
            task.parts[taken.part].lastByteNs = view.nowNs;
            connection->part = taken.part;
            ++task.working;
        }
        try {
            task.threads.emplace_back(RunConnection, std::ref(task), std::ref(*connection));
        } catch (const std::system_error&) {
            std::lock_guard partsLock(task.partsMutex);
            if (connection->part >= 0) {
                task.parts[connection->part].held = false;
                --task.working;
            }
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
        TaskMessage message{TaskMessage::Kind::kLog};
        {
            std::unique_lock lock(task.queueMutex);
            if (task.finishRequested && task.finishAfter == 0) return;
            if (task.queue.empty()) {
                task.queueSignal.wait_for(lock, kIdleWait);
                continue;
            }
            message = std::move(task.queue.front());
            task.queue.pop_front();
            if (task.finishRequested) --task.finishAfter;
        }
        if (message.kind == TaskMessage::Kind::kStartConnections) {
            StartConnections(task, message.value, message.event != 0);
        } else if (message.kind == TaskMessage::Kind::kEvent) {
            task.param.eventCallback(message.event, message.a, message.value, message.extra,
                                     task.Reference());
        } else if (message.kind == TaskMessage::Kind::kLog) {
            task.param.logCallback(message.value, message.line.c_str());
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
        task->FailWith(FailureReason::kInternalError);
    }
    const int64_t value = FinishTask(*task);
    {
        std::lock_guard lock(task->queueMutex);
        task->queue.clear();
    }
    if (task->param.eventCallback != nullptr) {
        try {
            task->param.eventCallback(static_cast<int32_t>(DownloadEvent::kTaskEnded),
                                      task->Reference(), static_cast<int32_t>(value), 0,
                                      task->Reference());
        } catch (...) {
        }
    }
    const std::shared_ptr<DownloadSlot> slot = task->slot;
    std::lock_guard lock(slot->mutex);
    if (slot->task == task) slot->task.reset();
    task.reset();
}

Download::Download() : slot_(std::make_shared<DownloadSlot>()) {}

Download::~Download() {
    Release();
}

void Download::SetRetryPolicy(int intervalMs, int maxRetries) {
    retryIntervalMs_ = intervalMs;
    maxRetries_ = maxRetries;
}

bool Download::AddTask(const TaskParam& param) {
    std::lock_guard lock(slot_->mutex);
    if (slot_->task) return false;
    // The fragment is the reader's, never part of a request.
    const std::string address(WithoutFragment(Copy(param.address)));
    auto parts = SplitAddress(address);
    // The sockets speak plain HTTP only. User information would have to be
    // sent in clear text: such an address is refused, as it is in a Location.
    if (!parts || parts->scheme == Scheme::kHttps || !parts->userInfo.empty()) return false;
    const std::string localPath = Copy(param.localPath);
    if (localPath.size() >= kLocalPathBuffer) return false;

    auto task = std::make_shared<DownloadTask>();
    TaskSettings& s = task->settings;
    s.numbers = param;
    s.numbers.mode |= kModeDownload;
    s.address = address;
    s.localPath = localPath;
    s.userName = Copy(param.userName);
    s.password = Copy(param.password);
    s.ftpUploadName = Copy(param.ftpUploadName);
    s.binaryExtensions = Copy(param.binaryExtensions);
    s.proxy = Copy(param.proxy);
    s.referer = Copy(param.referer);
    task->param = s.View();
    task->address = std::move(*parts);
    std::memcpy(task->localPath, localPath.c_str(), localPath.size() + 1);
    task->retryIntervalMs = retryIntervalMs_;
    task->maxRetries = maxRetries_;

    if (s.proxy.empty()) {
        task->connectHost = task->address.hostName;
        task->connectPort = task->address.port;
        task->requestTarget = task->address.Target();
    } else {
        auto proxy = SplitHostPort(s.proxy, 80);
        if (!proxy) return false;
        task->connectHost = proxy->first;
        task->connectPort = proxy->second;
        task->requestTarget = address;
    }
    task->hostHeader = task->address.hostPart;
    task->currentAddress = address;
    task->referer = s.referer.empty() ? DefaultReferer(address) : s.referer;
    task->slot = slot_;

    TaskMessage start{TaskMessage::Kind::kStartConnections};
    start.value = 1;
    start.event = 1;  // the first connection
    task->pendingStarts = 1;
    task->working = 1;
    task->queue.push_back(std::move(start));
    try {
        std::thread(RunTaskThread, task).detach();
    } catch (const std::system_error&) {
        return false;
    }
    slot_->task = std::move(task);
    return true;
}

int32_t Download::DoneLength() const {
    std::lock_guard lock(slot_->mutex);
    return slot_->task ? static_cast<int32_t>(slot_->task->doneLength.load()) : 0;
}

bool Download::HoldsTask() const {
    std::lock_guard lock(slot_->mutex);
    return slot_->task != nullptr;
}

void Download::Release() {
    std::shared_ptr<DownloadTask> task;
    {
        std::lock_guard lock(slot_->mutex);
        task = slot_->task;
    }
    if (!task) return;
    task->stopping = true;
    task->stop = true;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(task->param.stopWait);
    for (;;) {
        {
            std::lock_guard lock(task->connectionsMutex);
            if (task->active == 0) break;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kReleaseLook);
    }
    task->RequestFinish();
    std::lock_guard lock(slot_->mutex);
    if (slot_->task == task) slot_->task.reset();
}

bool TaskSucceeded(intptr_t task) {
    return task != 0 && FromEventReference<DownloadTask>(task)->succeeded.load();
}

TaskFailure FailureOf(intptr_t task) {
    if (task == 0) return {};
    DownloadTask& t = *FromEventReference<DownloadTask>(task);
    if (t.succeeded) return {};
    std::lock_guard lock(t.failureMutex);
    return t.failure;
}

char* TaskLocalPath(intptr_t task) {
    return task == 0 ? nullptr : FromEventReference<DownloadTask>(task)->localPath;
}
