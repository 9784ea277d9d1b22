// The update window: one download task for the new program file, a progress
// bar, and the end of the program after a complete download.
#pragma once

#include <atomic>
#include <cstdint>

#include "download/download.h"
#include "download/task_settings.h"

// The globals of the update, created by InitGlobals and released by the exit hook.
extern Download* downloader;
extern TaskSettings* updateTask;
// The update file's size as the download reported it; written by the task
// thread, read by the timer.
extern std::atomic<double> updateFileSize;

void UpdateWindowCreated();
void ProgressTick();
// The download's event routine: runs on the task thread (update_download_events.h).
int32_t OnDownloadEvent(int32_t event, intptr_t a, int32_t value, intptr_t extra, intptr_t task);
[[noreturn]] void RemoveSelfAndExit();
