// A TCP client socket with time-outs, over BSD sockets or Winsock
// (socket_platform.h). Every wait
// also watches a stop flag, so a stopped connection ends within about 10 ms.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "update/download/socket_platform.h"

class Socket {
  public:
    Socket() = default;
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Resolves host and connects within timeoutMs.
    bool Connect(const std::string& host, uint16_t port, int timeoutMs,
                 const std::atomic<bool>& stop);
    // Sends everything within timeoutMs.
    bool SendAll(std::string_view data, int timeoutMs, const std::atomic<bool>& stop);
    // Bytes received (> 0), 0 when the peer closed, -1 on error, time-out or stop.
    int Receive(char* buffer, int size, int timeoutMs, const std::atomic<bool>& stop);
    void Close();
    bool IsOpen() const { return handle_ != socket_platform::kInvalid; }

  private:
    socket_platform::Handle handle_ = socket_platform::kInvalid;
};
