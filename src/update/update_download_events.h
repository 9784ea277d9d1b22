// The update's listener for its download. It runs on the download's task
// thread, so it reaches the program only through UpdateSurroundings,
// whose members must be safe on that thread; the Windows build gives them over
// the runtime, a native test its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "download/download_listener.h"
#include "text/text.h"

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

// The total size is stored into fileSize; the task's end installs a complete
// program file or reports the failure, and says nothing once the program
// ends. An existing file gets the next free name. Both references must outlive
// the task (the task holds the listener until its end).
class UpdateDownloadListener final : public DownloadListener {
  public:
    UpdateDownloadListener(UpdateSurroundings& around, std::atomic<int64_t>& fileSize)
        : around_(around), fileSize_(fileSize) {}
    void OnTotalSize(int64_t total, const std::string& localPath) override;
    void OnTaskEnded(const TaskEnd& end) override;

  private:
    UpdateSurroundings& around_;
    std::atomic<int64_t>& fileSize_;
};
