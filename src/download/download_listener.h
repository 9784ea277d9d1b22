// What a download task tells its caller, and the one question it asks. The
// task holds the listener by a shared pointer, so that it outlives a Release
// and the caller's object: whatever the listener reaches must stay usable
// until OnTaskEnded has returned.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "download/failure_reason.h"

namespace tavelo {

struct TaskEnd {
    bool succeeded = false;  // every part arrived to its end
    // The total size, or the bytes written for a task stopped by Release.
    int64_t bytes = 0;
    // The path in use; valid during OnTaskEnded only (the end allocates
    // nothing, so that it comes also when memory has run out).
    std::string_view localPath;
    TaskFailure failure;  // kNone for a complete file
};

// The answer to a local file that exists already.
enum class FileExistsAnswer {
    kFreeName,  // the next free numbered name
    kAbandon,   // the task fails
    kUsePath,   // the path as the listener rewrote it (it must not exist)
};

// One connection's course, queued on the task thread in the order posted.
struct ConnectionEvent {
    enum class Kind {
        kStarted,
        kFirstPart,    // position: the part's start; partEnd its end
        kFurtherPart,  // as kFirstPart
        kEnded,        // position: the position reached
        kFailed,       // as kEnded
        kReceived,     // bytes: received into the part
    };
    Kind kind = Kind::kStarted;
    int connection = 0;  // the connection's number in its task, from 0
    int64_t position = 0;
    int64_t partEnd = 0;
    int64_t bytes = 0;
};

class DownloadListener {
  public:
    virtual ~DownloadListener() = default;

    // Queued, on the task thread: the size is known and the file made.
    virtual void OnTotalSize(int64_t total, const std::string& localPath) {
        (void)total;
        (void)localPath;
    }
    // Directly, on the task thread, as its last act: nothing of the task
    // comes after it.
    virtual void OnTaskEnded(const TaskEnd& end) = 0;
    // Direct, on the first connection's thread: the local file exists, of
    // existingSize bytes; path may be rewritten with kUsePath.
    virtual FileExistsAnswer OnFileExists(int64_t existingSize, int64_t total, std::string& path) {
        (void)existingSize;
        (void)total;
        (void)path;
        return FileExistsAnswer::kFreeName;
    }
    // Whether OnConnection is wanted: without, connection events are not
    // even queued.
    virtual bool WantsConnectionEvents() const { return false; }
    virtual void OnConnection(const ConnectionEvent& event) { (void)event; }

  protected:
    DownloadListener() = default;
    DownloadListener(const DownloadListener&) = default;
    DownloadListener& operator=(const DownloadListener&) = default;
};

}  // namespace tavelo
