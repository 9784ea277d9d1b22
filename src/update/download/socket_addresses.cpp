// Address resolution, the same getaddrinfo on BSD sockets and Winsock; only
// the header that declares it differs.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

#include <string>

#include "update/download/socket_platform.h"

namespace socket_platform {

const void* ResolveAddresses(const std::string& host, uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    return getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) == 0 ? found
                                                                                        : nullptr;
}

const void* NextAddress(const void* address) {
    return static_cast<const addrinfo*>(address)->ai_next;
}

void FreeAddresses(const void* first) {
    freeaddrinfo(const_cast<addrinfo*>(static_cast<const addrinfo*>(first)));
}

}  // namespace socket_platform
