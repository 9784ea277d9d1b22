#include "download/part_taking.h"

namespace engine {

AskRule AskRuleOf(const DownloadTask& task) {
    AskRule rule;
    rule.wholeRest = task.serverCloses || task.requestsLimited || ViaProxy(task);
    rule.roundTripSeconds = static_cast<double>(RoundTripNs(task)) / 1e9;
    return rule;
}

bool TakeWork(DownloadTask& task, Connection& connection, const Wire& wire, RateMeter& meter) {
    if (task.stop) {
        task.parts.GiveBack(connection.part);
        return false;
    }
    const int64_t rtt = RoundTripNs(task);
    ScheduleView view;
    view.nowNs = NowNs();
    view.firstByteDelay =
        static_cast<double>(wire.socket.IsOpen() && wire.keptAlive ? rtt : 2 * rtt) / 1e9;
    view.silentAfter = static_cast<double>(StallNs(task)) / 2e9;
    bool raced = false;
    // A server that limits requests gets no extra ones for races.
    if (!task.parts.Take(connection.part, view, meter.Rate(), raced, task.requestsLimited))
        return false;
    if (raced) task.Log("racing a slow connection for the end of its part");
    return true;
}

}  // namespace engine
