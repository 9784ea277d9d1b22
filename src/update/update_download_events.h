// The update's routine for its download's events. It runs on the download's
// task thread, so it reaches the program only through UpdateSurroundings,
// whose members must be safe on that thread; the Windows build gives them over
// the runtime, a native test its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "text/text.h"
#include "download/task_param.h"

class UpdateSurroundings {
  public:
    // True once the program's end has begun.
    virtual bool ProgramIsEnding() const = 0;
    // Whether the file at path is a 32-bit Windows program.
    virtual bool IsProgramFile(const Text& path) const = 0;
    virtual void RemoveFile(const Text& path) = 0;
    // The new program file is in place: says so and ends the program (in
    // the program, it does not return).
    virtual void Install() = 0;
    // Says that the download failed and has the update window closed on the
    // user-interface thread.
    virtual void ReportFailure() = 0;

  protected:
    ~UpdateSurroundings() = default;
};

// kTotalSize stores the size into fileSize; kTaskEnded installs a complete
// program file or reports the failure, and says nothing once the program
// ends. Returns the answer to the engine (always 0).
int32_t HandleUpdateDownloadEvent(UpdateSurroundings& around, std::atomic<double>& fileSize,
                                  DownloadEvent event, int32_t value, intptr_t task);
