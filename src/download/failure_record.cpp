#include "download/failure_record.h"

#include "base/log.h"

namespace tavelo::engine {

bool FailureRecord::Set(FailureReason reason, int status) {
    if (reason != FailureReason::kStopped) Log("cannot go on: ", TaskFailure{reason, status});
    std::lock_guard lock(mutex_);
    if (reason_.reason == FailureReason::kNone) reason_ = TaskFailure{reason, status};
    return false;
}

void FailureRecord::FailWith(FailureReason reason, int status) {
    Log("the task fails: ", TaskFailure{reason, status});
    {
        std::lock_guard lock(mutex_);
        if (!failed_) reason_ = TaskFailure{reason, status};
        failed_ = true;
    }
    stop_ = true;
    finish_.RequestFinish();
}

TaskFailure FailureRecord::Reason() const {
    std::lock_guard lock(mutex_);
    return reason_;
}

void FailureRecord::Log(const char* what, const TaskFailure& reason) noexcept {
    try {
        if (tavelo::LogListening()) tavelo::Log("download", what + FailureText(reason));
    } catch (...) {
        // Also on the way out of a failed allocation: the line is lost.
    }
}

}  // namespace tavelo::engine
