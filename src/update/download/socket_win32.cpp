/*
 * Carries one TCP connection over Winsock, with the socket in non-blocking mode and the waiting
 * for it done by select. Connect must succeed first: it starts Winsock, tries the resolved
 * addresses in turn and keeps the first socket that connects in handle_. SendAll waits before each
 * send, while Receive reads first and waits only when nothing has arrived. Close releases the
 * socket, and a second call has no effect.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "update/download/socket.h"

namespace {

constexpr int kSliceMs = 10;

using Clock = std::chrono::steady_clock;

// Winsock is started once per process and left running until it ends.
bool WinsockReady() {
    // Initialised on the first call, even with several threads calling at once; a failed start is
    // remembered too, so each later Connect returns false.
    static const bool ready = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

// Waits in short slices; false on time-out, error or stop.
bool WaitFor(SOCKET s, bool forWrite, int timeoutMs, const std::atomic<bool>& stop) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (stop.load()) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        const long slice = static_cast<long>(std::min<long long>(left.count(), kSliceMs));
        // select overwrites the sets with its results, so they are filled anew for each slice.
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(s, &ready);
        fd_set failed;
        FD_ZERO(&failed);
        FD_SET(s, &failed);
        // At most 10 ms become 10000 microseconds, under a second, so the seconds field can stay
        // 0.
        timeval wait{0, slice * 1000};
        const int count =
            select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr, &failed, &wait);
        if (count == SOCKET_ERROR) return false;
        // Winsock reports a failed non-blocking connect in this set, not in the write set; without
        // it a refused connection would wait out the whole time-out. The test comes before the one
        // on count because count includes failed sockets.
        if (FD_ISSET(s, &failed)) return false;
        if (count > 0) return true;
    }
}

}  // namespace

Socket::~Socket() {
    Close();
}

void Socket::Close() {
    if (handle_ != kInvalid) closesocket(static_cast<SOCKET>(handle_));
    handle_ = kInvalid;
}

bool Socket::Connect(const std::string& host, uint16_t port, int timeoutMs,
                     const std::atomic<bool>& stop) {
    Close();
    if (!WinsockReady()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool connected = false;
    for (addrinfo* a = found; a != nullptr && !connected; a = a->ai_next) {
        const SOCKET s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) continue;
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        int result = ::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen));
        if (result != 0 && WSAGetLastError() == WSAEWOULDBLOCK &&
            WaitFor(s, true, timeoutMs, stop)) {
            int error = 0;
            int length = sizeof error;
            getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
            result = error == 0 ? 0 : -1;
        }
        if (result == 0) {
            const BOOL one = TRUE;
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one),
                       sizeof one);
            handle_ = static_cast<intptr_t>(s);
            connected = true;
        } else {
            closesocket(s);
        }
    }
    freeaddrinfo(found);
    return connected;
}

bool Socket::SendAll(std::string_view data, int timeoutMs, const std::atomic<bool>& stop) {
    const SOCKET s = static_cast<SOCKET>(handle_);
    while (!data.empty()) {
        if (!WaitFor(s, true, timeoutMs, stop)) return false;
        const int sent = ::send(s, data.data(), static_cast<int>(data.size()), 0);
        if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        if (sent <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

int Socket::Receive(char* buffer, int size, int timeoutMs, const std::atomic<bool>& stop) {
    const SOCKET s = static_cast<SOCKET>(handle_);
    for (;;) {
        // A size of 0 would give 0 as well, which callers read as a closed peer, so size must be
        // above 0.
        const int got = ::recv(s, buffer, size, 0);
        if (got >= 0) return got;
        if (WSAGetLastError() != WSAEWOULDBLOCK) return -1;
        if (!WaitFor(s, false, timeoutMs, stop)) return -1;
    }
}
