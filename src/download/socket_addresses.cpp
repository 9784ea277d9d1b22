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

namespace socket_platform {

namespace {

// The resolver's answers that say the name has no address, as opposed to a
// resolver that could not answer now.
bool NoSuchName(int error) {
    if (error == EAI_NONAME) return true;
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
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (numericOnly) hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (error == 0 && found != nullptr) {
        first = found;
        return Lookup::kFound;
    }
    if (found != nullptr) freeaddrinfo(found);
    if (NoSuchName(error)) return Lookup::kNoSuchName;
    return error == EAI_AGAIN ? Lookup::kTemporary : Lookup::kFailed;
}

const void* NextAddress(const void* address) {
    return static_cast<const addrinfo*>(address)->ai_next;
}

void FreeAddresses(const void* first) {
    freeaddrinfo(const_cast<addrinfo*>(static_cast<const addrinfo*>(first)));
}

}  // namespace socket_platform
