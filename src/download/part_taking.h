// A connection's side of the part table: the rule for how far its requests
// reach, the part a plain reply's stream is written into, and the part taken
// when one is done, from what the task has measured.
#pragma once

#include <atomic>
#include <cstdint>

#include "download/connection_wire.h"
#include "download/part_schedule.h"
#include "download/part_table.h"

namespace tavelo::engine {

// What the task has measured of its server, read once for a decision.
struct ServerMeasures {
    int64_t roundTripNs = 0;  // the shortest so far, 1 ms before the first
    int64_t stallNs = 0;      // silence longer than this is a stall
    bool closes = false;      // some reply ended its connection
    bool limited = false;     // a busy status came: requests are limited
    bool pipelines = true;    // no request sent ahead went unanswered
    bool viaProxy = false;
};
ServerMeasures MeasuresOf(const DownloadTask& task);

// A few round trips' worth on a kept-alive socket; the whole rest where the
// server closes after a reply, limits the requests it answers, or a proxy
// is asked.
AskRule AskRuleOf(const ServerMeasures& server);
// A connection without a part takes one of the table's; false when there is
// nothing left for it, or the task is stopped. headerWaitNs: how long this
// connection awaits a reply header.
bool TakeWork(PartTable& parts, int& part, const ServerMeasures& server, int64_t headerWaitNs,
              const Wire& wire, RateMeter& meter, const std::atomic<bool>& stop);

}  // namespace tavelo::engine
