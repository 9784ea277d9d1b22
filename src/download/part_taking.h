// Which bytes a connection asks for next: how far a request reaches, the part
// a plain reply's stream is written into, and the part taken when one is done.
#pragma once

#include "download/connection_wire.h"
#include "download/part_schedule.h"

namespace engine {

bool AllPartsComplete(const DownloadTask& task);
// How far the next request of a part asks: a few round trips' worth on a
// kept-alive socket, the whole rest where the server closes after a reply or
// limits the requests it answers.
int64_t AskEnd(const DownloadTask& task, const FilePart& part);
// Where the stream's next byte goes: the part holding it when nobody else
// holds that part and it still needs it. Returns the offset up to which the
// stream's bytes are only read past (equal to wire.at when they are kept).
int64_t AdoptStreamPart(DownloadTask& task, Connection& connection, const Wire& wire);
// A connection without a part takes one; false when there is nothing left
// for it.
bool TakeWork(DownloadTask& task, Connection& connection, const Wire& wire, RateMeter& meter);
// The connection lets its part go, for another to take from its position.
void GiveBack(DownloadTask& task, Connection& connection);

}  // namespace engine
