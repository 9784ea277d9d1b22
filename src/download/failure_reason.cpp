#include "download/failure_reason.h"

#include "download/socket.h"

namespace tavelo {

namespace engine {

FailureReason ReasonOf(SocketFailure failure) {
    switch (failure) {
        case SocketFailure::kNone:
            return FailureReason::kNetworkError;
        case SocketFailure::kStopped:
            return FailureReason::kStopped;
        case SocketFailure::kNameNotFound:
            return FailureReason::kNameNotResolved;
        case SocketFailure::kNameLookupFailed:
            return FailureReason::kNameLookupFailed;
        case SocketFailure::kNoAddress:
            return FailureReason::kNoAddress;
        case SocketFailure::kRefused:
            return FailureReason::kConnectionRefused;
        case SocketFailure::kConnectTimedOut:
            return FailureReason::kConnectTimedOut;
        case SocketFailure::kConnectFailed:
            return FailureReason::kNetworkError;
        case SocketFailure::kSendFailed:
            return FailureReason::kSendFailed;
        case SocketFailure::kClosed:
            return FailureReason::kConnectionClosed;
        case SocketFailure::kReceiveTimedOut:
            return FailureReason::kReceiveTimedOut;
        case SocketFailure::kReceiveFailed:
            return FailureReason::kNetworkError;
    }
    return FailureReason::kNetworkError;
}

}  // namespace engine

std::string FailureText(const TaskFailure& failure) {
    switch (failure.reason) {
        case FailureReason::kNone:
            return "no reason recorded";
        case FailureReason::kStopped:
            return "stopped";
        case FailureReason::kNameNotResolved:
            return "name not resolved";
        case FailureReason::kNameLookupFailed:
            return "name lookup failed (the name server failed or did not answer)";
        case FailureReason::kNoAddress:
            return "no IPv4 or IPv6 address";
        case FailureReason::kConnectionRefused:
            return "connection refused";
        case FailureReason::kConnectTimedOut:
            return "connection timed out";
        case FailureReason::kSendFailed:
            return "the request could not be sent";
        case FailureReason::kConnectionClosed:
            return "connection closed by the server";
        case FailureReason::kReceiveTimedOut:
            return "no data from the server within the time-out";
        case FailureReason::kNetworkError:
            return "network error";
        case FailureReason::kStatus:
            return "status " + std::to_string(failure.status) + " from the server";
        case FailureReason::kNotHttp:
            return "not an HTTP reply";
        case FailureReason::kHeaderTooLong:
            return "reply header too long";
        case FailureReason::kNoLength:
            return "the server did not give the file's size";
        case FailureReason::kUnsupportedFraming:
            return "a reply framing the engine does not read (Transfer-Encoding or two lengths)";
        case FailureReason::kFileTooLarge:
            return "file too large";
        case FailureReason::kBadRange:
            return "the server sent another range than the one asked for";
        case FailureReason::kRangesRefused:
            return "the server refused or cut the byte ranges";
        case FailureReason::kFileChanged:
            return "file changed on the server";
        case FailureReason::kTooManyRedirects:
            return "too many redirects";
        case FailureReason::kBadRedirect:
            return "a redirect that cannot be followed";
        case FailureReason::kFileExists:
            return "the file exists and was not replaced";
        case FailureReason::kNoFreeName:
            return "no free file name";
        case FailureReason::kCannotCreateFile:
            return "cannot create the file";
        case FailureReason::kDiskFull:
            return "disk full";
        case FailureReason::kInternalError:
            return "out of memory or threads";
        case FailureReason::kIncomplete:
            return "the transfer ended before the file was complete";
    }
    return "unknown reason";
}

}  // namespace tavelo
