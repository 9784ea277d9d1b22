// Why a task cannot go on, kept once for the whole task: any connection may
// record a reason, the first one recorded is the one reported, and a failure
// of the task itself stops every connection at once.
#pragma once

#include <atomic>
#include <mutex>

#include "download/failure_reason.h"

namespace tavelo::engine {

// Ends the task: the task thread is told to finish; never allocates.
class TaskFinish {
  public:
    virtual void RequestFinish() = 0;

  protected:
    ~TaskFinish() = default;
};

class FailureRecord {
  public:
    // stop is the task's stop flag; finish ends the task once it fails.
    FailureRecord(std::atomic<bool>& stop, TaskFinish& finish) : stop_(stop), finish_(finish) {}
    FailureRecord(const FailureRecord&) = delete;
    FailureRecord& operator=(const FailureRecord&) = delete;

    // Records why a connection cannot go on, unless a reason is recorded
    // already; returns false, for the connection's "return Set(...)".
    bool Set(FailureReason reason, int status = 0);
    // The task cannot succeed any more: every connection stops and the task
    // ends as a failed download. The reason replaces one a connection
    // recorded while others went on (they might still have made up for it),
    // but not that of an earlier failure of the task.
    void FailWith(FailureReason reason, int status = 0);
    // Whether FailWith ended the task.
    bool Failed() const { return failed_; }
    // The reason recorded, kNone when there is none.
    TaskFailure Reason() const;

    // what and the reason's text in the program's log; never throws (it
    // runs in failure paths).
    static void Log(const char* what, const TaskFailure& reason) noexcept;

  private:
    std::atomic<bool>& stop_;
    TaskFinish& finish_;
    mutable std::mutex mutex_;
    TaskFailure reason_;
    std::atomic<bool> failed_{false};
};

}  // namespace tavelo::engine
