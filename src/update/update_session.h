// The update's download while it lasts: the download object and the listener
// that keeps the size its task reports. Created by the update window's
// created handler, released by the end of the program.
#pragma once

#include <cstdint>
#include <memory>

#include "download/download.h"
#include "download/download_request.h"
#include "update/update_download_events.h"

namespace tavelo {

class UpdateSession {
  public:
    // Starts the download of request, its events going to around; false when
    // it cannot start. A task that still runs is kept, and true.
    bool Start(const DownloadRequest& request, UpdateSurroundings& around);
    // The progress bar's position for the bytes received so far; after the
    // task's end, for the bytes it ended with (the bar stays full while
    // "下载完成" waits for the user).
    int32_t Progress() const;
    // Stops a running task; its end still comes, and says nothing.
    void Release();

  private:
    Download download_;
    // Shared with the task, which may outlive the session by its end.
    std::shared_ptr<UpdateDownloadListener> listener_;
};

}  // namespace tavelo
