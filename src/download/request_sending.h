// Where a connection's requests go and their sending: the connect, the
// request lines, and a redirect that moves the target.
#pragma once

#include <string>

#include "download/connection_wire.h"
#include "download/http_request.h"

namespace engine {

// The task's target as it stands (the first connection may have moved it).
Target BaseTarget(DownloadTask& task);
// A new socket to the target; false when it cannot be had.
bool Connect(DownloadTask& task, Wire& wire, const Target& target);
// Sends the request for asked on the wire, behind those sent before.
bool Send(DownloadTask& task, Wire& wire, const Target& target, Asked asked);
// A redirect reply: its Location followed, within the limit; false with the
// reason when it cannot be.
bool FollowRedirect(DownloadTask& task, Target& target, const ReplyHeader& reply, int& redirects);

}  // namespace engine
