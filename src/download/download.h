// The download object: one background task at a time, over parallel HTTP
// connections with byte ranges, written in place through a memory mapping, and
// reported through DownloadEvents to the caller's routine.
#pragma once

#include <cstdint>
#include <memory>

#include "download/failure_reason.h"
#include "download/task_param.h"

struct DownloadSlot;

class Download {
  public:
    Download();
    ~Download();  // releases the task, if any
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

    // Starts the task in the background. False when a task is present, the
    // address cannot be split, the local path does not fit 259 bytes, or no
    // thread can be started.
    bool AddTask(const TaskParam& param);
    // Bytes received so far by the current task; 0 without one.
    int32_t DoneLength() const;
    // Stops the current task: waits until its connections have ended, but at
    // most stopWait milliseconds, and returns while one may still be inside a
    // name lookup or a connect. The task lives on by its own shared_ptr until
    // its threads end and still reports kTaskEnded on its task thread. From
    // the return on it touches nothing of the caller's but the event routine:
    // texts and numbers are its own copies, the object's slot is shared, so
    // the routine (and what it reads) must stay usable until kTaskEnded,
    // also after this object is gone.
    void Release();
    // True while a task is attached (it ends by clearing itself).
    bool HoldsTask() const;

    // Pause between attempts of a failed connection, and their number.
    void SetRetryPolicy(int intervalMs, int maxRetries);

  private:
    std::shared_ptr<DownloadSlot> slot_;
    int retryIntervalMs_ = 5000;
    int maxRetries_ = 999;
};

inline bool AddTask(Download& download, const TaskParam& param) {
    return download.AddTask(param);
}
inline int32_t DoneLength(const Download& download) {
    return download.DoneLength();
}
inline void Release(Download& download) {
    download.Release();
}

// For the routines called with a task reference (kTotalSize, kTaskEnded,
// kFileExists): whether every part arrived to its end (meaningful from
// kTaskEnded on).
bool TaskSucceeded(intptr_t task);
// Why the task failed (kNone for a complete one); meaningful from kTaskEnded
// on, on the routine's thread.
TaskFailure FailureOf(intptr_t task);
// The task's 260-byte local path buffer, which a kFileExists routine that
// answers 2 may rewrite.
char* TaskLocalPath(intptr_t task);
