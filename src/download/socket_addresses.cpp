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

#include "download/socket_platform.h"

namespace tavelo::engine::socket_platform {

namespace {

// The resolver's answer that the name has records, but no address of either
// family.
bool NoAddress(int error) {
#ifdef EAI_NODATA
    if (error == EAI_NODATA) return true;
#endif
#ifdef EAI_ADDRFAMILY
    if (error == EAI_ADDRFAMILY) return true;
#endif
    return false;
}

}  // namespace

Lookup ResolveAddresses(const std::string& host, uint16_t port, bool numericOnly,
                        const void*& first) {
    addrinfo hints{};
    // IPv4 and IPv6 in the resolver's order; no AI_ADDRCONFIG, which would
    // hide the loopback addresses on a machine with no other.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    if (numericOnly) hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (error == 0 && found != nullptr) {
        first = found;
        return Lookup::kFound;
    }
    if (found != nullptr) freeaddrinfo(found);
    if (error == 0 || NoAddress(error)) return Lookup::kNoAddress;
    if (error == EAI_NONAME) return Lookup::kNoSuchName;
    return error == EAI_AGAIN ? Lookup::kTemporary : Lookup::kFailed;
}

const void* NextAddress(const void* address) {
    return static_cast<const addrinfo*>(address)->ai_next;
}

bool IsIpv6(const void* address) {
    return static_cast<const addrinfo*>(address)->ai_family == AF_INET6;
}

void FreeAddresses(const void* first) {
    freeaddrinfo(const_cast<addrinfo*>(static_cast<const addrinfo*>(first)));
}

}  // namespace tavelo::engine::socket_platform
