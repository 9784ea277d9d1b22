/*
 * Gives blocking-style connect, send and receive with a time-out and a stop flag on top of
 * platform calls that report when they would block. All three rely on WaitFor, which sleeps in
 * short slices so that a stop request is noticed quickly. The object owns one handle: Connect
 * replaces it, and Close or the destructor releases it.
 */
#include "update/download/socket.h"

#include <algorithm>
#include <chrono>

#include "update/download/socket_platform.h"

namespace {

// Upper bound of one wait, and so roughly how long a raised stop flag can go unnoticed.
constexpr int kSliceMs = 10;

using Clock = std::chrono::steady_clock;
namespace platform = socket_platform;

// Waits in short slices; false on time-out, error or stop.
bool WaitFor(platform::Handle handle, bool forWrite, int timeoutMs, const std::atomic<bool>& stop) {
    // The deadline is fixed once, so repeated slices do not extend the time-out.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (stop.load()) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The cast rounds down, so less than a whole millisecond left counts as expired, and a
        // time-out of 0 fails without waiting.
        if (left.count() <= 0) return false;
        const int ready = platform::WaitSlice(
            handle, forWrite, static_cast<int>(std::min<long long>(left.count(), kSliceMs)));
        // Zero means only that the slice passed without an event; a negative result is an error
        // and ends the wait.
        if (ready != 0) return ready > 0;
    }
}

}  // namespace

Socket::~Socket() {
    Close();
}

void Socket::Close() {
    if (handle_ != platform::kInvalid) platform::Close(handle_);
    // Resetting the handle makes a second Close harmless.
    handle_ = platform::kInvalid;
}

bool Socket::Connect(const std::string& host, uint16_t port, int timeoutMs,
                     const std::atomic<bool>& stop) {
    Close();
    if (!platform::Start()) return false;
    const void* const addresses = platform::ResolveAddresses(host, port);
    // Addresses are tried in turn until one connects. The time-out applies to each separately, so
    // three silent addresses at 5000 ms can take about 15 seconds.
    for (const void* a = addresses; a != nullptr && handle_ == platform::kInvalid;
         a = platform::NextAddress(a)) {
        platform::Handle handle = platform::kInvalid;
        platform::Result result = platform::BeginConnect(a, handle);
        if (result == platform::Result::kFailed) continue;
        if (result == platform::Result::kWouldBlock) {
            // A socket also becomes writable when its connection attempt fails, so readiness alone
            // does not prove success.
            result = WaitFor(handle, true, timeoutMs, stop) && platform::ConnectSucceeded(handle)
                         ? platform::Result::kDone
                         : platform::Result::kFailed;
        }
        if (result == platform::Result::kDone) {
            platform::SetNoDelay(handle);
            handle_ = handle;
        } else {
            platform::Close(handle);
        }
    }
    // Freed only after the loop, because NextAddress still walks the list.
    if (addresses != nullptr) platform::FreeAddresses(addresses);
    return handle_ != platform::kInvalid;
}

bool Socket::SendAll(std::string_view data, int timeoutMs, const std::atomic<bool>& stop) {
    while (!data.empty()) {
        // The time-out restarts for each piece sent, so it limits a stall and not the whole
        // transfer.
        if (!WaitFor(handle_, true, timeoutMs, stop)) return false;
        std::size_t sent = 0;
        const platform::Result result = platform::SendSome(handle_, data.data(), data.size(), sent);
        if (result == platform::Result::kWouldBlock) continue;
        // Without the zero check, a send that makes no progress would repeat endlessly.
        if (result == platform::Result::kFailed || sent == 0) return false;
        data.remove_prefix(sent);
    }
    return true;
}

int Socket::Receive(char* buffer, int size, int timeoutMs, const std::atomic<bool>& stop) {
    for (;;) {
        int received = 0;
        // Reading comes before waiting, so data already there is returned even if stop is set or
        // the time-out is 0.
        const platform::Result result = platform::ReceiveSome(handle_, buffer, size, received);
        if (result == platform::Result::kDone) return received;
        if (result == platform::Result::kFailed) return -1;
        if (!WaitFor(handle_, false, timeoutMs, stop)) return -1;
    }
}
