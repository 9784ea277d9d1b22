// Why a download task failed: set where a connection or the task decides
// that it cannot go on, read with the end of the task.
#pragma once

#include <cstdint>
#include <string>

namespace tavelo {

enum class FailureReason : int32_t {
    kNone = 0,
    kStopped,             // Release (or a signal) stopped the task
    kNameNotResolved,     // the resolver says the name does not exist
    kNameLookupFailed,    // the resolver failed or did not answer in time
    kNoAddress,           // the name has no IPv4 or IPv6 address
    kConnectionRefused,   // nobody listens at the address
    kConnectTimedOut,     // no connection within the connect time-out
    kSendFailed,          // the request could not be sent
    kConnectionClosed,    // the server closed before the reply was complete
    kReceiveTimedOut,     // nothing within the receive time-out
    kNetworkError,        // any other socket error
    kStatus,              // an error status from the server (the code comes with it)
    kNotHttp,             // the reply is not HTTP, or its status line is malformed
    kHeaderTooLong,       // a reply header beyond the limit
    kNoLength,            // no size in the first reply
    kUnsupportedFraming,  // Transfer-Encoding, or Content-Length lines that disagree
    kFileTooLarge,        // a size beyond what the engine can map
    kBadRange,            // a range reply for bytes other than those asked for
    kRangesRefused,       // ranges ignored or cut where the file needs them
    kFileChanged,         // the size or validators of the file changed on the server
    kTooManyRedirects,    // more than the redirect limit
    kBadRedirect,         // a Location that cannot or must not be followed
    kFileExists,          // the listener answered an existing file with kAbandon
    kNoFreeName,          // no free file name among the numbered ones
    kCannotCreateFile,    // the local file cannot be made
    kDiskFull,            // no room for the file on the disk
    kInternalError,       // memory or a thread could not be had
    kIncomplete,          // the connections ended before the file was complete
};

struct TaskFailure {
    FailureReason reason = FailureReason::kNone;
    int status = 0;  // the server's status code with kStatus
};

namespace engine {

enum class SocketFailure : int;  // socket.h
// The reason a connection gives up for after its socket failed so.
FailureReason ReasonOf(SocketFailure failure);

}  // namespace engine

// A short text for the reason, in the words a user reads: "status 503 from
// the server", "name not resolved".
std::string FailureText(const TaskFailure& failure);

}  // namespace tavelo
