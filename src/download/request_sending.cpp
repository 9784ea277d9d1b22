/*
 * Turns a byte range into a request on a connection's socket and records what was asked. Connect
 * has to succeed before Send, which queues each request it sent whole in wire.asked; that queue
 * tells whether the next one goes out behind an unanswered one. A redirect rewrites the caller's
 * Target in place, so it takes effect with the next Connect and Send given that Target.
 */
#include "download/request_sending.h"

#include <algorithm>

#include "base/log.h"
#include "download/part_taking.h"
#include "net/address.h"
#include "net/location_resolve.h"
#include "net/redirect_rules.h"

namespace tavelo::engine {

namespace {

constexpr int64_t kSmallestLead = int64_t{64} * 1024;

// Follows a Location, resolved against the address asked for; http:// only.
bool ApplyRedirect(bool viaProxy, FailureRecord& failure, Target& target,
                   const std::string& location) {
    const auto resolved = ResolveLocation(target.address, location, kDownloadRedirects);
    if (!resolved) {
        Log("download", "unusable Location");
        return failure.Set(FailureReason::kBadRedirect);
    }
    auto parts = SplitAddress(*resolved);
    // The checks come before the first write, so a refused Location leaves the target as it was.
    if (!parts || parts->scheme != Scheme::kHttp || !parts->userInfo.empty())
        return failure.Set(FailureReason::kBadRedirect);
    // Through a proxy the socket still goes to the proxy, so host and port stay and the request
    // line carries the whole address.
    if (!viaProxy) {
        target.host = parts->hostName;
        target.port = parts->port;
    }
    target.hostHeader = parts->hostPart;
    target.requestTarget = viaProxy ? *resolved : parts->Target();
    target.address = *resolved;
    return true;
}

}  // namespace

Target BaseTarget(const DownloadTask& task) {
    return Target{task.connectHost, task.connectPort, task.requestTarget, task.hostHeader,
                  task.currentAddress};
}

bool Connect(Wire& wire, const Target& target, int timeoutMs, const std::atomic<bool>& stop) {
    wire.Close();
    if (!wire.socket.Connect(target.host, target.port, timeoutMs, stop)) {
        Log("download", "connect failed: " + target.host + ":" + std::to_string(target.port) +
                            ": " + FailureText(TaskFailure{ReasonOf(wire.socket.Failure())}));
        return false;
    }
    return true;
}

RequestSettings RequestSettingsOf(const DownloadTask& task) {
    return RequestSettings{task.referer, task.versions, ViaProxy(task), task.request.sendTimeoutMs,
                           task.stop};
}

bool Send(const RequestSettings& settings, Wire& wire, const Target& target, Asked asked) {
    RequestLines lines{target.requestTarget, target.hostHeader, settings.referer, asked.from,
                       settings.viaProxy};
    lines.rangeEnd = asked.to;
    lines.keepAlive = true;
    wire.host = VersionHost(target.address);
    const std::string ifRange =
        asked.from > 0 ? settings.versions.IfRange(wire.host) : std::string();
    lines.ifRange = ifRange;
    const std::string request = BuildRequest(lines);
    // Returning here keeps a request that did not go out whole from being queued as one awaiting a
    // reply.
    if (!wire.socket.SendAll(request, settings.timeoutMs, settings.stop)) return false;
    // Read before the push below, so it counts earlier requests only.
    asked.ahead = !wire.asked.empty();
    if (asked.ahead) wire.SentAhead();
    if (wire.asked.empty()) {
        // Only a request on an idle socket times a round trip.
        wire.sentNs = NowNs();
        wire.timing = true;
    }
    wire.asked.push_back(asked);
    if (LogListening()) {
        // The request line and the range, never the whole header block.
        const std::string_view line = std::string_view(request).substr(0, request.find("\r\n"));
        std::string shown = "request: " + AddressForLog(line);
        if (asked.Ranged()) {
            shown += ", Range: bytes=" + std::to_string(asked.from) + "-";
            // asked.to is exclusive, the header's last byte inclusive: from 0 and to 65536 show as
            // bytes=0-65535, and a to of 0 leaves the end open.
            if (asked.to > 0) shown += std::to_string(asked.to - 1);
        }
        Log("download", shown);
    }
    return true;
}

bool SendAheadIfDue(const RequestSettings& settings, const ServerMeasures& server, PartTable& parts,
                    int part, Wire& wire, const Target& target) {
    // Nothing due counts as success, so false means a failed send alone. Exactly one queued
    // request is the reply being read, which keeps at most one ahead of it.
    if (wire.stream || !wire.keptAlive || wire.asked.size() != 1 || !server.pipelines ||
        server.closes || wire.closesAfter || settings.viaProxy)
        return true;
    const auto next = parts.NextAhead(part, wire.at, wire.end, AskRuleOf(server), kSmallestLead);
    return !next || Send(settings, wire, target, Asked{next->from, next->to});
}

bool FollowRedirect(const RequestSettings& settings, FailureRecord& failure, Target& target,
                    const ReplyHeader& reply, int& redirects) {
    if (reply.location.empty()) return failure.Set(FailureReason::kBadRedirect);
    // Counted before the check: with a limit of 5, the fifth redirect is followed and the sixth
    // fails.
    if (++redirects > kDownloadRedirects.most) return failure.Set(FailureReason::kTooManyRedirects);
    return ApplyRedirect(settings.viaProxy, failure, target, reply.location);
}

}  // namespace tavelo::engine
