// The update's listener for its download. It runs on the download's task
// thread, so it reaches the program only through UpdateSurroundings,
// whose members must be safe on that thread; the Windows build gives them over
// the runtime, a native test its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "download/download_listener.h"
#include "text/text.h"

namespace tavelo {

class UpdateSurroundings {
  public:
    // True once the program's end has begun.
    virtual bool ProgramIsEnding() const = 0;
    // Whether the file at path is a 32-bit Windows program.
    virtual bool IsProgramFile(const Text& path) const = 0;
    virtual void RemoveFile(const Text& path) = 0;
    // The new program file is in place: has the user-interface thread say so
    // and end the program.
    virtual void Install() = 0;
    // Has the user-interface thread say that the download failed and close
    // the update window.
    virtual void ReportFailure() = 0;

  protected:
    ~UpdateSurroundings() = default;
};

// Keeps the total size the task reports; the task's end installs a complete
// program file or reports the failure, and says nothing once the program
// ends or the task's owner has silenced it. An existing file gets the next free name. around must
// outlive the task (the task holds the listener until its end).
class UpdateDownloadListener final : public DownloadListener {
  public:
    explicit UpdateDownloadListener(UpdateSurroundings& around) : around_(around) {}
    void OnTotalSize(int64_t total, const std::string& localPath) override;
    void OnTaskEnded(const TaskEnd& end) override;
    // The size reported so far, 0 before; written by the task thread, read
    // by the timer on the user-interface thread.
    int64_t FileSize() const { return fileSize_.load(); }
    // The bytes the task had when it ended, -1 before its end: the download
    // object forgets its count once the task has gone.
    int64_t BytesAtEnd() const { return bytesAtEnd_.load(); }
    // Any thread: the task was stopped on purpose; its end says nothing.
    void Silence() { silenced_.store(true); }

  private:
    UpdateSurroundings& around_;
    // One 64-bit store and load, no lock (cmpxchg8b on x86).
    std::atomic<int64_t> fileSize_{0};
    static_assert(std::atomic<int64_t>::is_always_lock_free);
    std::atomic<int64_t> bytesAtEnd_{-1};
    std::atomic<bool> silenced_{false};
};

}  // namespace tavelo
