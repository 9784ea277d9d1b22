// What other threads may reach of the user-interface thread: the flag that
// the program's end has begun, and the target that routines are posted to.
// Portable, so that the crossing is tested natively under the sanitizers.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace tavelo {

// Work for the user-interface thread, with whatever state it carries.
using UiRoutine = std::function<void()>;

class UiThreadSeam {
  public:
    // The system's post to the target. When it queues the routine, it takes
    // it out of routine (the target's thread runs it once and releases it)
    // and returns true.
    using PostFunction = bool (*)(void* target, std::unique_ptr<UiRoutine>& routine);

    // User-interface thread, at start: routines go to target from now on.
    void Open(void* target, PostFunction post);
    // User-interface thread, in the end sequence, before the target goes:
    // once this returns, no post reaches the target any more.
    void Close();

    // Any thread: queues routine for the user-interface thread. False when
    // the seam is closed or the post failed; the routine is then dropped.
    bool Post(UiRoutine routine) const;
    // Any thread: the target while open, else nullptr. A caller that waits on
    // it (a sent message) must expect it to go meanwhile.
    void* Target() const;

    // Set on the user-interface thread when the end begins; read from any.
    void MarkEnding() { ending_.store(true); }
    bool Ending() const { return ending_.load(); }

  private:
    std::atomic<bool> ending_{false};
    mutable std::mutex mutex_;  // guards target_ and post_, and each post
    void* target_ = nullptr;
    PostFunction post_ = nullptr;
};

}  // namespace tavelo
