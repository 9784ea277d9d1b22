/*
 * Runs the TCP client on non-blocking descriptors: WaitFor does the waiting in short polls and
 * looks at the stop flag before each one. Connect leaves the connected descriptor in handle_,
 * SendAll and Receive work on it, and Close gives it back. The value in errno decides between
 * another wait and giving up.
 */
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "update/download/socket.h"

namespace {

constexpr int kSliceMs = 10;

using Clock = std::chrono::steady_clock;

// Waits for events on fd in short slices; false on time-out or stop.
bool WaitFor(int fd, short events, int timeoutMs, const std::atomic<bool>& stop) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (stop.load()) return false;
        // The cast drops fractions, so less than 1 ms left ends the wait. With 25 ms and no event
        // the polls last about 10, 10 and 5 ms; a timeoutMs of 0 fails without polling.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int ready =
            poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), kSliceMs)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

}  // namespace

Socket::~Socket() {
    Close();
}

void Socket::Close() {
    if (handle_ != kInvalid) ::close(static_cast<int>(handle_));
    handle_ = kInvalid;
}

bool Socket::Connect(const std::string& host, uint16_t port, int timeoutMs,
                     const std::atomic<bool>& stop) {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool connected = false;
    for (addrinfo* a = found; a != nullptr && !connected; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // Set before connect, which then returns EINPROGRESS at once instead of blocking past the
        // time-out.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        int result = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS && WaitFor(fd, POLLOUT, timeoutMs, stop)) {
            // Writable only means the attempt has ended; SO_ERROR tells whether it succeeded.
            // After a time-out or stop, result stays -1 and the descriptor is closed.
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            result = error == 0 ? 0 : -1;
        }
        if (result == 0) {
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            handle_ = fd;
            connected = true;
        } else {
            ::close(fd);
        }
    }
    freeaddrinfo(found);
    return connected;
}

bool Socket::SendAll(std::string_view data, int timeoutMs, const std::atomic<bool>& stop) {
    const int fd = static_cast<int>(handle_);
    while (!data.empty()) {
        if (!WaitFor(fd, POLLOUT, timeoutMs, stop)) return false;
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed raises SIGPIPE, which
        // ends the process by default. If 600 of 1000 bytes are taken, the loop goes on with the
        // other 400.
        const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (sent <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

int Socket::Receive(char* buffer, int size, int timeoutMs, const std::atomic<bool>& stop) {
    const int fd = static_cast<int>(handle_);
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, static_cast<std::size_t>(size), 0);
        if (got >= 0) return static_cast<int>(got);
        if (errno != EAGAIN && errno != EINTR) return -1;
        if (!WaitFor(fd, POLLIN, timeoutMs, stop)) return -1;
    }
}
