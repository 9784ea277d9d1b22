/*
 * Turns the task's measurements into decisions: MeasuresOf copies them once, AskRuleOf derives the
 * reach of requests from that copy, and TakeWork builds the view by which PartTable::Take chooses.
 */
#include "download/part_taking.h"

#include "base/log.h"

namespace tavelo::engine {

ServerMeasures MeasuresOf(const DownloadTask& task) {
    ServerMeasures server;
    server.roundTripNs = task.server.RoundTripNs();
    server.stallNs = task.server.StallNs(ReceiveTimeoutNs(task));
    server.closes = task.server.ClosesConnections();
    server.limited = task.server.LimitsRequests();
    server.pipelines = task.server.Pipelines();
    server.viaProxy = ViaProxy(task);
    return server;
}

AskRule AskRuleOf(const ServerMeasures& server) {
    AskRule rule;
    rule.wholeRest = server.closes || server.limited || server.viaProxy;
    rule.roundTripSeconds = static_cast<double>(server.roundTripNs) / 1e9;
    return rule;
}

bool TakeWork(PartTable& parts, int& part, const ServerMeasures& server, int64_t headerWaitNs,
              const Wire& wire, RateMeter& meter, const std::atomic<bool>& stop) {
    if (stop) {
        // Giving the part back sets the caller's index to -1, so a stopped connection holds
        // nothing.
        parts.GiveBack(part);
        return false;
    }
    const int64_t rtt = server.roundTripNs;
    ScheduleView view;
    // With a 40 ms round trip the delay below is 0.04 s on an open, kept-alive socket and 0.08 s
    // otherwise, where a connection must be set up first.
    view.nowNs = NowNs();
    view.firstByteDelay =
        static_cast<double>(wire.socket.IsOpen() && wire.keptAlive ? rtt : 2 * rtt) / 1e9;
    view.silentAfter = static_cast<double>(server.stallNs) / 2e9;
    view.takerHeaderWaitNs = headerWaitNs;
    bool raced = false;
    // A server that limits requests gets no extra ones for races.
    if (!parts.Take(part, view, meter.Rate(), raced, server.limited)) return false;
    if (raced) tavelo::Log("download", "racing a slow connection for the end of its part");
    return true;
}

}  // namespace tavelo::engine
