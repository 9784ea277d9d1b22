/*
 * Routes the global operator new and delete through malloc and free, and counts down allocations
 * on threads that are not exempt until a chosen one throws std::bad_alloc. The countdown and the
 * fired flag are shared by all threads, while the exemption belongs to the thread that arms.
 */
#include "allocation_cap.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int> countdown{0};
std::atomic<bool> fired{false};
thread_local bool exempt = false;

void* Allocate(std::size_t size) {
    // With n = 3, the third foreign allocation finds 1 and throws. fetch_sub returns the old
    // value, so racing threads cannot both see 1.
    if (countdown.load(std::memory_order_relaxed) > 0 && !exempt && countdown.fetch_sub(1) == 1) {
        fired = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for a failure.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace allocation_cap {

void FailNthForeignAllocation(int n) {
    exempt = true;
    fired = false;
    // Set last, so that fired is already cleared when counting starts.
    countdown = n;
}

bool Fired() {
    return fired.load();
}

}  // namespace allocation_cap

// Every form that could pair with another is replaced, so that new and delete
// always meet malloc and free (the sanitizers check the pairs).
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
