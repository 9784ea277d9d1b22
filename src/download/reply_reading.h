// The reply header of a connection's oldest request read off the wire, and a
// 200 or 206 checked against the file before its body is taken.
#pragma once

#include <atomic>
#include <cstdint>

#include "download/connection_wire.h"
#include "download/failure_record.h"
#include "download/file_version.h"
#include "download/http_request.h"
#include "download/part_table.h"
#include "download/server_findings.h"

namespace tavelo::engine {

// kNetwork may be retried; the others but kStopped are final.
enum class Opened { kOk, kNetwork, kTooLong, kNotHttp, kBadFraming, kStopped };
// kAskAgain: the reply does not fit a request sent ahead; the socket is
// dropped and the range asked for again, with no more requests sent ahead.
enum class Accepted { kBody, kRedirect, kStatus, kError, kAskAgain };

// What a reply is checked against, of the task's pieces: the file's size (0
// before the first reply), each host's version of the file, the failure
// record, the server's findings (a reply out of place turns sending ahead
// off) and the parts (a whole file to a ranged request turns ranges out).
struct ReplyChecks {
    int64_t total;
    HostVersions& versions;
    FailureRecord& failure;
    ServerFindings& server;
    PartTable& parts;
};
ReplyChecks ReplyChecksOf(DownloadTask& task);

// The reason of a reply header that cannot be read; false.
bool FailOpened(FailureRecord& failure, Opened opened);
// Reads the reply header of the oldest request; timeoutMs bounds each wait.
// Interim replies before the final one are skipped; the round trip it took
// and a reply out of place go into the server's findings.
Opened ReadHeader(ServerFindings& server, const std::atomic<bool>& stop, Wire& wire,
                  ReplyHeader& reply, int timeoutMs);
// A 206 must carry the asked range of this very file: its first byte at the
// position, the known total (when known) and a length that matches.
bool RangeReplyFits(const ReplyHeader& reply, int64_t position, int64_t total);
// Checks a 200 or 206 to the oldest request against the file and sets up its
// body on the wire.
Accepted AcceptBody(const ReplyChecks& checks, Wire& wire, const ReplyHeader& reply);

// What a 416 to the first request says. Some servers refuse a bounded range
// whose end lies past a small file's end: the range is asked again up to the
// size the refusal gives, or without a Range line when it gives none. A size
// of 0 is an empty file, complete as it is.
enum class Refused { kEmptyFile, kAskAgain, kFinal };
Refused AfterRefusedFirstRange(const ReplyHeader& reply, Asked& asked);

}  // namespace tavelo::engine
