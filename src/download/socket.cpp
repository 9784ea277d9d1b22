#include "download/socket.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "download/socket_platform.h"

namespace tavelo::engine {

namespace {

constexpr int kSliceMs = 10;
// An address that does not answer in this time gives way to the next one (a
// path that drops IPv6 silently must not cost the whole connect time-out);
// the last one gets the whole time-out.
constexpr int kNextAddressAfterMs = 2000;
// A resolver that says "try again" is asked again after this pause, within
// the lookup's limit.
constexpr auto kLookupRetryPause = std::chrono::milliseconds(1000);

using Clock = std::chrono::steady_clock;
namespace platform = socket_platform;

// Shared by socket waits and lookups. For a lookup, kReady means only that the resolver answered;
// the answer itself may still be a failure.
enum class Waited { kReady, kTimedOut, kFailed, kStopped };

// Waits in short slices.
Waited WaitFor(platform::Handle handle, bool forWrite, int timeoutMs,
               const std::atomic<bool>& stop) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The stop flag is tested before the deadline, so a stop wins when both have come.
        if (stop.load()) return Waited::kStopped;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Waited::kTimedOut;
        // The last slice is shortened to what is left: with 4 ms to go it waits 4 ms, not 10.
        const int ready = platform::WaitSlice(
            handle, forWrite, static_cast<int>(std::min<long long>(left.count(), kSliceMs)));
        if (ready != 0) return ready > 0 ? Waited::kReady : Waited::kFailed;
    }
}

// One lookup on a thread of its own, which the connection may abandon: the
// system's resolver cannot be interrupted, and a silent name server holds it
// for 10 s and more. The thread frees what it found when nobody waits any more.
struct LookupJob {
    // Guards the fields below. Both sides hold the job through a shared pointer, so it outlives
    // whichever finishes first.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // Set by the waiter when it gives up; from then on the lookup thread owns whatever it finds.
    bool abandoned = false;
    platform::Lookup result = platform::Lookup::kFailed;
    const void* addresses = nullptr;
};

void RunLookup(const std::shared_ptr<LookupJob>& job, const std::string& host, uint16_t port) {
    const void* found = nullptr;
    // Resolved without the lock held. Otherwise the waiter could not take the mutex to notice a
    // stop or its deadline until the resolver returned.
    const platform::Lookup result = platform::ResolveAddresses(host, port, false, found);
    std::lock_guard lock(job->mutex);
    // Tested under the same lock that the waiter holds when it gives up, so the addresses are
    // either handed over or freed here, never both and never neither.
    if (job->abandoned) {
        if (found != nullptr) platform::FreeAddresses(found);
        return;
    }
    job->result = result;
    job->addresses = found;
    job->finished = true;
    job->done.notify_all();
}

// One lookup until the deadline: kStopped, kTimedOut, or the resolver's answer.
Waited LookUpOnce(const std::string& host, uint16_t port, Clock::time_point deadline,
                  const std::atomic<bool>& stop, platform::Lookup& result, const void*& addresses) {
    auto job = std::make_shared<LookupJob>();
    try {
        // The thread gets its own copies of the job pointer and the host, since it may still run
        // after this call has returned.
        std::thread(RunLookup, job, host, port).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the lookup in this thread, which cannot be
        // abandoned.
        result = platform::ResolveAddresses(host, port, false, addresses);
        return Waited::kReady;
    }
    std::unique_lock lock(job->mutex);
    for (;;) {
        if (job->finished) {
            result = job->result;
            addresses = job->addresses;
            return Waited::kReady;
        }
        if (stop.load() || Clock::now() >= deadline) {
            job->abandoned = true;
            return stop.load() ? Waited::kStopped : Waited::kTimedOut;
        }
        // The wait releases the mutex so that the lookup thread can publish. It is cut into slices
        // because setting the stop flag does not signal the condition; an early wake-up just goes
        // round the loop again.
        job->done.wait_for(lock, std::chrono::milliseconds(kSliceMs));
    }
}

// The addresses of host:port, or the failure. A literal address is read at
// once; a name is looked up for at most kLookupLimitMs, asking again after a
// temporary failure.
SocketFailure Resolve(const std::string& host, uint16_t port, const std::atomic<bool>& stop,
                      const void*& addresses) {
    if (platform::ResolveAddresses(host, port, true, addresses) == platform::Lookup::kFound)
        return SocketFailure::kNone;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kLookupLimitMs);
    for (;;) {
        platform::Lookup result = platform::Lookup::kFailed;
        const Waited waited = LookUpOnce(host, port, deadline, stop, result, addresses);
        if (waited == Waited::kStopped) return SocketFailure::kStopped;
        if (waited != Waited::kReady) return SocketFailure::kNameLookupFailed;
        if (result == platform::Lookup::kFound) return SocketFailure::kNone;
        if (result == platform::Lookup::kNoSuchName) return SocketFailure::kNameNotFound;
        if (result == platform::Lookup::kNoAddress) return SocketFailure::kNoAddress;
        if (result != platform::Lookup::kTemporary) return SocketFailure::kNameLookupFailed;
        const auto again = Clock::now() + kLookupRetryPause;
        if (again >= deadline) return SocketFailure::kNameLookupFailed;
        while (Clock::now() < again) {
            if (stop.load()) return SocketFailure::kStopped;
            std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMs));
        }
    }
}

// The addresses in the resolver's order, the families taking turns from the
// first one's on, so that one family that does not work costs one attempt.
std::vector<const void*> InTurns(const void* first) {
    std::vector<const void*> same;
    std::vector<const void*> other;
    for (const void* a = first; a != nullptr; a = platform::NextAddress(a))
        (platform::IsIpv6(a) == platform::IsIpv6(first) ? same : other).push_back(a);
    std::vector<const void*> turns;
    for (std::size_t i = 0; i < same.size() || i < other.size(); ++i) {
        if (i < same.size()) turns.push_back(same[i]);
        if (i < other.size()) turns.push_back(other[i]);
    }
    return turns;
}

}  // namespace

Socket::~Socket() {
    Close();
}

void Socket::Close() {
    if (handle_ != platform::kInvalid) platform::Close(handle_);
    handle_ = platform::kInvalid;
}

bool Socket::Connect(const std::string& host, uint16_t port, int timeoutMs,
                     const std::atomic<bool>& stop) {
    Close();
    failure_ = SocketFailure::kConnectFailed;
    if (!platform::Start()) return false;
    const void* addresses = nullptr;
    failure_ = Resolve(host, port, stop, addresses);
    if (failure_ != SocketFailure::kNone) return false;
    failure_ = SocketFailure::kConnectFailed;
    std::vector<const void*> turns;
    try {
        turns = InTurns(addresses);
    } catch (const std::bad_alloc&) {
        platform::FreeAddresses(addresses);
        return false;
    }
    for (std::size_t i = 0; i < turns.size() && handle_ == platform::kInvalid; ++i) {
        const void* a = turns[i];
        const int waitMs =
            i + 1 < turns.size() ? std::min(timeoutMs, kNextAddressAfterMs) : timeoutMs;
        platform::Handle handle = platform::kInvalid;
        const platform::Result begun = platform::BeginConnect(a, handle);
        if (begun == platform::Result::kFailed) {
            failure_ = platform::LastCallRefused() ? SocketFailure::kRefused
                                                   : SocketFailure::kConnectFailed;
            continue;
        }
        bool connected = begun == platform::Result::kDone;
        if (!connected) {
            const Waited waited = WaitFor(handle, true, waitMs, stop);
            const platform::Connected outcome =
                waited == Waited::kReady || waited == Waited::kFailed
                    ? platform::ConnectOutcome(handle)
                    : platform::Connected::kFailed;
            connected = waited == Waited::kReady && outcome == platform::Connected::kYes;
            if (waited == Waited::kStopped)
                failure_ = SocketFailure::kStopped;
            else if (waited == Waited::kTimedOut)
                failure_ = SocketFailure::kConnectTimedOut;
            else if (outcome == platform::Connected::kRefused)
                failure_ = SocketFailure::kRefused;
            else
                failure_ = SocketFailure::kConnectFailed;
        }
        if (connected) {
            platform::SetNoDelay(handle);
            handle_ = handle;
            failure_ = SocketFailure::kNone;
        } else {
            platform::Close(handle);
        }
    }
    if (addresses != nullptr) platform::FreeAddresses(addresses);
    return handle_ != platform::kInvalid;
}

bool Socket::SendAll(std::string_view data, int timeoutMs, const std::atomic<bool>& stop) {
    while (!data.empty()) {
        const Waited waited = WaitFor(handle_, true, timeoutMs, stop);
        if (waited != Waited::kReady) {
            failure_ =
                waited == Waited::kStopped ? SocketFailure::kStopped : SocketFailure::kSendFailed;
            return false;
        }
        std::size_t sent = 0;
        const platform::Result result = platform::SendSome(handle_, data.data(), data.size(), sent);
        // Readiness is only a hint: the send may still find no room, and then the wait starts
        // over.
        if (result == platform::Result::kWouldBlock) continue;
        if (result == platform::Result::kFailed || sent == 0) {
            failure_ = SocketFailure::kSendFailed;
            return false;
        }
        // A send may take only part: of 1000 bytes with 400 accepted, the remaining 600 go round
        // again.
        data.remove_prefix(sent);
    }
    return true;
}

int Socket::Receive(char* buffer, int size, int timeoutMs, const std::atomic<bool>& stop) {
    for (;;) {
        int received = 0;
        // Reads before waiting, so data that has already arrived costs no wait.
        const platform::Result result = platform::ReceiveSome(handle_, buffer, size, received);
        if (result == platform::Result::kDone) {
            // A close by the peer returns 0, not -1, yet still records a reason so that the caller
            // can tell what ended the connection.
            if (received == 0) failure_ = SocketFailure::kClosed;
            return received;
        }
        if (result == platform::Result::kFailed) {
            failure_ = SocketFailure::kReceiveFailed;
            return -1;
        }
        const Waited waited = WaitFor(handle_, false, timeoutMs, stop);
        if (waited == Waited::kReady) continue;
        failure_ = waited == Waited::kStopped    ? SocketFailure::kStopped
                   : waited == Waited::kTimedOut ? SocketFailure::kReceiveTimedOut
                                                 : SocketFailure::kReceiveFailed;
        return -1;
    }
}

}  // namespace tavelo::engine
