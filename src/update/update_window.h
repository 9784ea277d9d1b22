// The update window: one download task for the new program file, a progress
// bar, and the end of the program after a complete download.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "download/download.h"
#include "download/download_request.h"

// The globals of the update, created by InitGlobals and released by the exit hook.
extern Download* downloader;
extern DownloadRequest* updateTask;
// The update file's size as the download reported it; written by the task
// thread, read by the timer.
extern std::atomic<int64_t> updateFileSize;

// serviceHost: the service the new program file comes from.
void UpdateWindowCreated(std::string_view serviceHost);
void ProgressTick();
[[noreturn]] void RemoveSelfAndExit();
