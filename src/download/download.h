// The download object: one background task at a time, over parallel HTTP
// connections with byte ranges, each written at its place in the file, and
// reported to the caller's DownloadListener.
#pragma once

#include <cstdint>
#include <memory>

#include "download/download_listener.h"
#include "download/download_request.h"
#include "download/failure_reason.h"

namespace tavelo {

namespace engine {
struct DownloadSlot;
}  // namespace engine

class Download {
  public:
    Download();
    ~Download();  // releases the task, if any
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

    // Starts the task in the background, reporting to listener (which may be
    // null). False when a task is present, the address is not http:// or
    // cannot be split, the local path does not fit 259 bytes, or no thread
    // can be started.
    bool AddTask(const DownloadRequest& request, std::shared_ptr<DownloadListener> listener);
    // Bytes received so far by the current task; 0 without one.
    int64_t DoneLength() const;
    // Stops the current task: waits until its connections have ended, but at
    // most stopWaitMs, and returns while one may still be inside a name
    // lookup or a connect. The task lives on by its own shared_ptr until its
    // threads end and still reports OnTaskEnded on its task thread. From the
    // return on it touches nothing of the caller's but the listener, which
    // it holds itself.
    void Release();
    // True while a task is attached (it ends by clearing itself).
    bool HoldsTask() const;

  private:
    std::shared_ptr<engine::DownloadSlot> slot_;
};

}  // namespace tavelo
