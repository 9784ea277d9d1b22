// The parameter record of a download task and the caller's routines.
#pragma once

#include <cstdint>

// level: 0 information, 1 request sent, 2 reply header received, 3 error.
using DownloadLogCallback = void (*)(int32_t level, const char* line);

// a and task carry references (a task or a connection); extra carries a
// reference for event 3 (the local path in use).
using DownloadEventCallback = int32_t (*)(int32_t event, intptr_t a, int32_t value, intptr_t extra,
                                          intptr_t task);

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
