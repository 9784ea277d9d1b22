// Where a connection's requests go and their sending: the connect, the
// request lines, and a redirect that moves the target.
#pragma once

#include <atomic>
#include <string>

#include "download/connection_wire.h"
#include "download/failure_record.h"
#include "download/http_request.h"
#include "download/part_table.h"
#include "download/part_taking.h"

namespace tavelo::engine {

// The task's target, as the address was given.
Target BaseTarget(const DownloadTask& task);
// A new socket to the target within timeoutMs; false when it cannot be had
// or stop is set first.
bool Connect(Wire& wire, const Target& target, int timeoutMs, const std::atomic<bool>& stop);
// What a request's lines and their sending take from the task.
struct RequestSettings {
    const std::string& referer;
    const HostVersions& versions;  // the If-Range of a host's file
    bool viaProxy;
    int timeoutMs;
    const std::atomic<bool>& stop;
};
RequestSettings RequestSettingsOf(const DownloadTask& task);

// Sends the request for asked on the wire, behind those sent before.
bool Send(const RequestSettings& settings, Wire& wire, const Target& target, Asked asked);
// Sends the next request of the connection's part behind the reply being
// read, once that reply nears its end, so that the server goes on without a
// round trip's pause; false when the send failed.
bool SendAheadIfDue(const RequestSettings& settings, const ServerMeasures& server, PartTable& parts,
                    int part, Wire& wire, const Target& target);
// A redirect reply: its Location followed, within the limit; false with the
// reason recorded when it cannot be.
bool FollowRedirect(const RequestSettings& settings, FailureRecord& failure, Target& target,
                    const ReplyHeader& reply, int& redirects);

}  // namespace tavelo::engine
