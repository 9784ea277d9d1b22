#include "ui/ui_thread_seam.h"

namespace tavelo {

void UiThreadSeam::Open(void* target, PostFunction post) {
    std::lock_guard lock(mutex_);
    target_ = target;
    post_ = post;
}

void UiThreadSeam::Close() {
    std::lock_guard lock(mutex_);
    target_ = nullptr;
    post_ = nullptr;
}

bool UiThreadSeam::Post(UiRoutine routine) const {
    auto owned = std::make_unique<UiRoutine>(std::move(routine));
    // The post happens under the lock, so that Close waits for one in flight.
    std::lock_guard lock(mutex_);
    return target_ != nullptr && post_(target_, owned);
}

void* UiThreadSeam::Target() const {
    std::lock_guard lock(mutex_);
    return target_;
}

}  // namespace tavelo
