// The task's local file: where it goes and the file the parts are written
// into. Settled by the first connection before the others start; read by all.
#pragma once

#include <atomic>
#include <string>

#include "download/output_file.h"

namespace tavelo::engine {

struct TaskFile {
    std::string path;  // the path asked for, until a free name replaces it
    OutputFile output;
    std::atomic<bool> created{false};
};

}  // namespace tavelo::engine
