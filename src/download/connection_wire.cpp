#include "download/connection_wire.h"

#include <algorithm>

namespace engine {

namespace {

constexpr int64_t kSmallestStallNs = 1'000'000'000;

}  // namespace

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

void Wire::Close() noexcept {
    socket.Close();
    data.clear();
    used = 0;
    asked.clear();
    keptAlive = false;
    inBody = false;
    stream = false;
    if (unconfirmedFrom < 0) return;
    const int64_t from = unconfirmedFrom;
    unconfirmedFrom = -1;
    try {
        std::lock_guard lock(task_.partsMutex);
        if (connection_.part < 0 || connection_.part >= static_cast<int>(task_.parts.size()))
            return;
        FilePart& part = task_.parts[connection_.part];
        if (from < part.start || part.position <= from) return;
        const int64_t back = part.position - from;
        part.position = from;
        part.written = std::max<int64_t>(0, part.written - back);
        task_.doneLength -= back;
        task_.Log(
            "body bytes after a request sent ahead were not followed by the next reply: "
            "asking for them again");
    } catch (...) {
        // A lock that cannot be had: the task is failing anyway.
    }
}

int64_t RoundTripNs(const DownloadTask& task) {
    const int64_t rtt = task.roundTripNs;
    return rtt > 0 ? rtt : 1'000'000;
}

int64_t StallNs(const DownloadTask& task) {
    const int64_t limit = static_cast<int64_t>(task.request.receiveTimeoutMs) * 1'000'000;
    return std::min(limit, std::max(kSmallestStallNs, 8 * RoundTripNs(task)));
}

}  // namespace engine
