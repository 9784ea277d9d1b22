#include "download/part_taking.h"

#include <algorithm>

namespace engine {

namespace {

// Later requests ask for a few round trips' worth, within these bounds, so
// that an idle connection always finds bytes nobody has asked for yet.
constexpr int64_t kSmallestAsk = int64_t{1} << 20;
constexpr int64_t kLargestAsk = int64_t{64} << 20;

}  // namespace

bool AllPartsComplete(const DownloadTask& task) {
    for (const FilePart& part : task.parts) {
        if (!part.Complete()) return false;
    }
    return true;
}

int64_t AskEnd(const DownloadTask& task, const FilePart& part) {
    if (task.serverCloses || task.requestsLimited || ViaProxy(task)) return part.end;
    const double rtt = static_cast<double>(RoundTripNs(task)) / 1e9;
    const int64_t want =
        std::clamp(static_cast<int64_t>(4 * part.rate * rtt), kSmallestAsk, kLargestAsk);
    const int64_t from = std::max(part.askedEnd, part.position);
    return part.end - from < want + kSmallestPiece ? part.end : from + want;
}

int64_t AdoptStreamPart(DownloadTask& task, Connection& connection, const Wire& wire) {
    std::lock_guard lock(task.partsMutex);
    if (connection.part >= 0) {
        FilePart& mine = task.parts[connection.part];
        if (mine.start <= wire.at && wire.at < mine.end && wire.at >= mine.position)
            return mine.position;
        mine.held = false;
        connection.part = -1;
    }
    for (int i = 0; i < static_cast<int>(task.parts.size()); ++i) {
        FilePart& p = task.parts[i];
        if (wire.at < p.start || wire.at >= p.end) continue;
        // A part whose missing bytes begin before the stream's position is
        // passed by: the stream cannot go back for them.
        if (p.held || p.Complete() || p.position < wire.at) return p.end;
        p.held = true;
        p.askedEnd = p.end;
        p.lastByteNs = NowNs();
        connection.part = i;
        return p.position;
    }
    return wire.end;
}

bool TakeWork(DownloadTask& task, Connection& connection, const Wire& wire, RateMeter& meter) {
    std::lock_guard lock(task.partsMutex);
    if (connection.part >= 0) task.parts[connection.part].held = false;
    connection.part = -1;
    if (task.stop) return false;
    int part = -1;
    if (task.rangesRefused || task.plainOnly) {
        // One plain reply at a time reads the file; others would only read
        // the same bytes again.
        part = FirstFreePart(task.parts);
        if (part >= 0) {
            task.parts[part].held = true;
            task.parts[part].askedEnd = task.parts[part].position;
        }
    } else {
        const int64_t rtt = RoundTripNs(task);
        ScheduleView view;
        view.nowNs = NowNs();
        view.firstByteDelay =
            static_cast<double>(wire.socket.IsOpen() && wire.keptAlive ? rtt : 2 * rtt) / 1e9;
        view.silentAfter = static_cast<double>(StallNs(task)) / 2e9;
        const Taken taken = TakePart(task.parts, view);
        part = taken.part;
        if (taken.race) task.Log("racing a slow connection for the end of its part");
    }
    if (part < 0) return false;
    connection.part = part;
    FilePart& p = task.parts[part];
    p.lastByteNs = NowNs();
    p.rate = meter.Rate();
    return true;
}

void GiveBack(DownloadTask& task, Connection& connection) {
    std::lock_guard lock(task.partsMutex);
    if (connection.part >= 0) {
        FilePart& part = task.parts[connection.part];
        part.held = false;
        part.confirmed = false;
        part.askedEnd = part.position;
    }
    connection.part = -1;
}

}  // namespace engine
