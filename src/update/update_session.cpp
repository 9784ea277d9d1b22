#include "update/update_session.h"

#include "update/progress_position.h"

namespace tavelo {

bool UpdateSession::Start(const DownloadRequest& request, UpdateSurroundings& around) {
    if (download_.HoldsTask()) return true;
    listener_ = std::make_shared<UpdateDownloadListener>(around);
    return download_.AddTask(request, listener_);
}

int32_t UpdateSession::Progress() const {
    if (!listener_) return 0;
    // Read in this order: the task reports its end before it leaves the
    // download object, so a count of 0 from a task gone meanwhile is never used.
    int64_t done = download_.DoneLength();
    if (const int64_t atEnd = listener_->BytesAtEnd(); atEnd >= 0) done = atEnd;
    return ProgressPosition(done, listener_->FileSize());
}

void UpdateSession::Release() {
    if (listener_) listener_->Silence();
    download_.Release();
}

}  // namespace tavelo
