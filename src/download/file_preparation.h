// The local file of a task, once its size is known.
#pragma once

#include <cstdint>

#include "download/download_listener.h"
#include "download/failure_record.h"
#include "download/task_file.h"

namespace tavelo::engine {

// Settles the local path (the listener is asked when a file is there; null:
// the next free name) and creates the file. False with the reason
// recorded in failure.
bool PrepareFile(TaskFile& file, DownloadListener* listener, FailureRecord& failure, int64_t total);

}  // namespace tavelo::engine
