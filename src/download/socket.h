// A TCP client socket with time-outs, over BSD sockets or Winsock
// (socket_platform.h). Every wait, the name lookup's included, also watches
// a stop flag, so a stopped connection ends within about 10 ms.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "download/socket_platform.h"

namespace tavelo::engine {

// Why the last call on a socket failed.
enum class SocketFailure : int {
    kNone,
    kStopped,           // the stop flag was set
    kNameNotFound,      // the resolver says the name does not exist
    kNoAddress,         // the name has no IPv4 or IPv6 address
    kNameLookupFailed,  // the resolver failed, or did not answer within the lookup's time
    kRefused,           // nobody listens there
    kConnectTimedOut,
    kConnectFailed,  // any other connect error
    kSendFailed,
    kClosed,  // the peer closed the connection
    kReceiveTimedOut,
    kReceiveFailed,
};

// The longest a name lookup may take, temporary resolver failures retried
// within it: a name that does not resolve ends the connection well inside 10 s.
constexpr int kLookupLimitMs = 8000;

class Socket {
  public:
    Socket() = default;
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Resolves host (at most kLookupLimitMs) and connects within timeoutMs.
    bool Connect(const std::string& host, uint16_t port, int timeoutMs,
                 const std::atomic<bool>& stop);
    // Sends everything within timeoutMs.
    bool SendAll(std::string_view data, int timeoutMs, const std::atomic<bool>& stop);
    // Bytes received (> 0), 0 when the peer closed, -1 on error, time-out or stop.
    int Receive(char* buffer, int size, int timeoutMs, const std::atomic<bool>& stop);
    void Close();
    bool IsOpen() const { return handle_ != socket_platform::kInvalid; }
    // Why the last Connect, SendAll or Receive failed (or the peer closed).
    SocketFailure Failure() const { return failure_; }

  private:
    socket_platform::Handle handle_ = socket_platform::kInvalid;
    SocketFailure failure_ = SocketFailure::kNone;
};

}  // namespace tavelo::engine
