// The socket calls over Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "download/socket_platform.h"

namespace tavelo::engine::socket_platform {

namespace {

SOCKET AsSocket(Handle handle) {
    return static_cast<SOCKET>(handle);
}

}  // namespace

// Winsock is started once per process and left running until it ends.
bool Start() {
    // A static local is initialised once even when several threads connect at the same time. The
    // result is remembered, so a failed start is not tried again.
    static const bool ready = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

Result BeginConnect(const void* address, Handle& handle) {
    const auto* a = static_cast<const addrinfo*>(address);
    const SOCKET s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (s == INVALID_SOCKET) return Result::kFailed;
    u_long nonBlocking = 1;
    // Switched before the connect, so that it returns at once and the wait can watch the stop
    // flag.
    ioctlsocket(s, FIONBIO, &nonBlocking);
    handle = static_cast<Handle>(s);
    if (::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0) return Result::kDone;
    const int error = WSAGetLastError();
    // Winsock reports a connect under way with this code, where BSD sockets use EINPROGRESS.
    if (error == WSAEWOULDBLOCK) return Result::kWouldBlock;
    closesocket(s);
    // Closing the socket may replace the thread's last error, so the connect's own error is put
    // back.
    WSASetLastError(error);  // for LastCallRefused
    handle = kInvalid;
    return Result::kFailed;
}

Connected ConnectOutcome(Handle handle) {
    int error = 0;
    int length = sizeof error;
    // The socket's pending error tells a refusal from other failures, which the wait alone cannot.
    if (getsockopt(AsSocket(handle), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                   &length) != 0)
        return Connected::kFailed;
    if (error == 0) return Connected::kYes;
    return error == WSAECONNREFUSED ? Connected::kRefused : Connected::kFailed;
}

bool LastCallRefused() {
    return WSAGetLastError() == WSAECONNREFUSED;
}

void SetNoDelay(Handle handle) {
    const BOOL one = TRUE;
    setsockopt(AsSocket(handle), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one),
               sizeof one);
}

void Close(Handle handle) {
    closesocket(AsSocket(handle));
}

int WaitSlice(Handle handle, bool forWrite, int ms) {
    const SOCKET s = AsSocket(handle);
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(s, &ready);
    fd_set failed;
    FD_ZERO(&failed);
    // Winsock reports a failed connect in the exception set and not as writable. Without this set
    // a refused connect would look like silence until the time-out.
    FD_SET(s, &failed);
    // Milliseconds become microseconds: a 10 ms slice is 10000.
    timeval wait{0, static_cast<long>(ms) * 1000};
    const int count =
        select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr, &failed, &wait);
    // The sets are read only once select is known to have succeeded; a socket in the exception set
    // counts as failed even if it is also ready.
    if (count == SOCKET_ERROR || FD_ISSET(s, &failed)) return -1;
    return count > 0 ? 1 : 0;
}

Result SendSome(Handle handle, const char* data, std::size_t size, std::size_t& sent) {
    const int n = ::send(AsSocket(handle), data, static_cast<int>(size), 0);
    if (n == SOCKET_ERROR) {
        // A full send buffer is no failure; the caller waits for room and sends the same bytes
        // again.
        return WSAGetLastError() == WSAEWOULDBLOCK ? Result::kWouldBlock : Result::kFailed;
    }
    sent = static_cast<std::size_t>(n);
    return Result::kDone;
}

Result ReceiveSome(Handle handle, char* buffer, int size, int& received) {
    const int n = ::recv(AsSocket(handle), buffer, size, 0);
    // Zero is passed on as done with no bytes, which is how the peer's close reaches the caller.
    if (n >= 0) {
        received = n;
        return Result::kDone;
    }
    return WSAGetLastError() == WSAEWOULDBLOCK ? Result::kWouldBlock : Result::kFailed;
}

}  // namespace tavelo::engine::socket_platform
