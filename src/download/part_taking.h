// A connection's side of the part table: the rule for how far its requests
// reach, the part a plain reply's stream is written into, and the part taken
// when one is done, from what the task has measured.
#pragma once

#include "download/connection_wire.h"
#include "download/part_schedule.h"
#include "download/part_table.h"

namespace engine {

// A few round trips' worth on a kept-alive socket; the whole rest where the
// server closes after a reply, limits the requests it answers, or a proxy
// is asked.
AskRule AskRuleOf(const DownloadTask& task);
// A connection without a part takes one; false when there is nothing left
// for it.
bool TakeWork(DownloadTask& task, Connection& connection, const Wire& wire, RateMeter& meter);

}  // namespace engine
