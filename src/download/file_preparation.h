// The local file of a task, once its size is known.
#pragma once

#include <cstdint>

#include "download/download_task.h"

namespace tavelo::engine {

// Settles the local path (kFileExists, renaming) and creates the mapped file.
bool PrepareFile(DownloadTask& task, int64_t total);

}  // namespace tavelo::engine
