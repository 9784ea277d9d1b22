// The parameter record of a download task and the caller's routines.
#pragma once

#include <cstdint>

// level: 0 information, 1 request sent, 2 reply header received, 3 error.
using DownloadLogCallback = void (*)(int32_t level, const char* line);

// The events of a download task, by their numbers in the callback, and the
// thread each comes on. Queued events come on the task thread, in the order
// they were posted; the direct ones on the thread named.
enum class DownloadEvent : int32_t {
    kTotalSize = 3,          // queued: a task, value the total size, extra the local path in use
    kTaskEnded = 4,          // direct, on the task thread, as its last act: value the total
                             // size, or the bytes written for a task stopped by Release
    kConnectionStarted = 5,  // queued: a connection
    kFirstPart = 6,          // queued: a connection, value its position, extra its part's end
    kFurtherPart = 7,        // queued: as kFirstPart
    kConnectionEnded = 8,    // queued: a connection, value the position reached
    kConnectionFailed = 9,   // queued: as kConnectionEnded
    kReceived = 16,          // queued: a connection, value the bytes received
    // Direct, on the first connection's thread: the local file exists; a the
    // existing file's size, value the total size. The answer decides: 0 a free
    // name, 1 abandon, 2 the path as the routine rewrote it.
    kFileExists = 18,
};

// a and task carry references (a task or a connection); extra carries a
// reference for kTotalSize (the local path in use). The event is a
// DownloadEvent's number.
using DownloadEventCallback = int32_t (*)(int32_t event, intptr_t a, int32_t value, intptr_t extra,
                                          intptr_t task);

// A reference carried in one of the routine's integers (a task, a connection,
// the local path in use) as the pointer it is.
template <typename T>
T* FromEventReference(intptr_t reference) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the routine's arguments are integers by design
    return reinterpret_cast<T*>(reference);
}

// mode: the kind of transfer in bits 8 to 15.
constexpr int32_t kModeDownload = 0x1000;
constexpr int32_t kModeUpload = 0x2000;

// Texts are borrowed: AddTask copies them.
struct TaskParam {
    int32_t mode;
    const char* address;
    const char* localPath;
    const char* userName;
    const char* password;
    int32_t connections;
    int32_t speedLimit;
    int32_t connectTimeout;
    int32_t sendTimeout;
    int32_t receiveTimeout;
    int32_t stopWait;
    int32_t receiveBlock;
    int32_t sendBlock;
    DownloadLogCallback logCallback;
    DownloadEventCallback eventCallback;
    const char* ftpUploadName;
    int32_t ftpTransferType;
    const char* binaryExtensions;
    const char* proxy;
    const char* referer;
};

#if defined(_WIN32) && !defined(_WIN64)
// The record is shared with code that expects twenty 32-bit fields.
static_assert(sizeof(TaskParam) == 80, "TaskParam must be twenty 32-bit fields");
#endif
