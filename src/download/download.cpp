#include "download/download.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "base/log.h"
#include "download/auto_rename.h"
#include "download/download_task.h"
#include "download/http_request.h"

namespace tavelo {

namespace {

constexpr auto kReleaseLook = std::chrono::milliseconds(20);

}  // namespace

using engine::DefaultReferer;
using engine::DownloadSlot;
using engine::DownloadTask;
using engine::kLocalPathBuffer;
using engine::RunTaskThread;
using engine::TaskMessage;

Download::Download() : slot_(std::make_shared<DownloadSlot>()) {}

Download::~Download() {
    Release();
}

bool Download::AddTask(const DownloadRequest& request, std::shared_ptr<DownloadListener> listener) {
    std::lock_guard lock(slot_->mutex);
    if (slot_->task) return false;
    // The fragment is the reader's, never part of a request.
    const std::string address(WithoutFragment(request.address));
    auto parts = SplitAddress(address);
    // The sockets speak plain HTTP only. User information would have to be
    // sent in clear text: such an address is refused, as it is in a Location.
    if (!parts || parts->scheme != Scheme::kHttp || !parts->userInfo.empty()) return false;
    if (request.localPath.size() >= kLocalPathBuffer) return false;

    auto task = std::make_shared<DownloadTask>();
    DownloadRequest& s = task->request;
    s = request;
    s.address = address;
    s.maxTries = std::max(1, s.maxTries);
    s.retryWaitMs = std::max(0, s.retryWaitMs);
    task->listener = std::move(listener);
    task->address = std::move(*parts);
    task->file.path = request.localPath;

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
    if (LogListening()) {
        LogF("download", "task: %s into %s, %d connection(s)%s%s", AddressForLog(address).c_str(),
             s.localPath.c_str(), s.connections, s.proxy.empty() ? "" : ", through the proxy ",
             s.proxy.c_str());
    }

    TaskMessage start{TaskMessage::Kind::kStartConnections};
    start.count = 1;
    start.first = true;
    task->pendingStarts = 1;
    task->queue.push_back(start);
    try {
        std::thread(RunTaskThread, task).detach();
    } catch (const std::system_error&) {
        return false;
    }
    slot_->task = std::move(task);
    return true;
}

int64_t Download::DoneLength() const {
    std::lock_guard lock(slot_->mutex);
    return slot_->task ? slot_->task->doneLength.load() : 0;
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
    // Set before stop, so that when the task ends because of this call FinishTask can report it as
    // stopped.
    task->stopping = true;
    task->stop = true;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(task->request.stopWaitMs);
    for (;;) {
        {
            std::lock_guard lock(task->connectionsMutex);
            // Waits for the connections, not for the task thread. The mutex is released before
            // each sleep so that it stays available to them.
            if (task->active == 0) break;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kReleaseLook);
    }
    // After the deadline, connections still running are left to FinishTask, which joins them on
    // the task thread. OnTaskEnded can therefore arrive after this method has returned.
    task->RequestFinish();
    std::lock_guard lock(slot_->mutex);
    if (slot_->task == task) slot_->task.reset();
}

}  // namespace tavelo
