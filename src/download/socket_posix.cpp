// The socket calls over BSD sockets.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "download/socket_platform.h"

namespace tavelo::engine::socket_platform {

bool Start() {
    return true;
}

Result BeginConnect(const void* address, Handle& handle) {
    const auto* a = static_cast<const addrinfo*>(address);
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) return Result::kFailed;
    // The flag is added to those already set. It has to be in place before the connect, which
    // would otherwise block beyond the reach of the stop flag.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    handle = fd;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return Result::kDone;
    if (errno == EINPROGRESS) return Result::kWouldBlock;
    // Closing may change errno, so the connect's error is kept across it.
    const int error = errno;  // for LastCallRefused
    ::close(fd);
    errno = error;
    handle = kInvalid;
    return Result::kFailed;
}

// Reading SO_ERROR also clears it, so the outcome can be had only once per connect.
Connected ConnectOutcome(Handle handle) {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(static_cast<int>(handle), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return Connected::kFailed;
    if (error == 0) return Connected::kYes;
    return error == ECONNREFUSED ? Connected::kRefused : Connected::kFailed;
}

bool LastCallRefused() {
    // Valid only directly after the failed call, and on the same thread, as errno is per thread.
    return errno == ECONNREFUSED;
}

void SetNoDelay(Handle handle) {
    const int one = 1;
    setsockopt(static_cast<int>(handle), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void Close(Handle handle) {
    ::close(static_cast<int>(handle));
}

int WaitSlice(Handle handle, bool forWrite, int ms) {
    pollfd p{static_cast<int>(handle), static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    const int ready = poll(&p, 1, ms);
    // An error or hang-up also makes poll return a positive count, so it counts as ready here; the
    // following send, receive or outcome query brings out the actual error.
    if (ready > 0) return 1;
    // A signal that interrupts the wait is reported as not ready yet, and the caller's loop tries
    // again.
    return ready < 0 && errno != EINTR ? -1 : 0;
}

Result SendSome(Handle handle, const char* data, std::size_t size, std::size_t& sent) {
    // Without MSG_NOSIGNAL, sending to a connection the peer has closed would raise SIGPIPE, which
    // by default ends the process.
    const ssize_t n = ::send(static_cast<int>(handle), data, size, MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return Result::kWouldBlock;
    if (n < 0) return Result::kFailed;
    sent = static_cast<std::size_t>(n);
    return Result::kDone;
}

Result ReceiveSome(Handle handle, char* buffer, int size, int& received) {
    const ssize_t n = ::recv(static_cast<int>(handle), buffer, static_cast<std::size_t>(size), 0);
    if (n >= 0) {
        received = static_cast<int>(n);
        return Result::kDone;
    }
    // An interrupted receive is treated like an empty one: nothing was taken, so it can simply be
    // repeated.
    return errno == EAGAIN || errno == EINTR ? Result::kWouldBlock : Result::kFailed;
}

}  // namespace tavelo::engine::socket_platform
