// The calls in which BSD sockets and Winsock differ. socket.cpp holds the
// algorithms over them: the waits in short slices that watch the stop flag,
// the connect to the first address that answers, and the transfers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavelo::engine::socket_platform {

using Handle = intptr_t;
constexpr Handle kInvalid = -1;

// The outcome of a call on a non-blocking socket.
enum class Result { kDone, kWouldBlock, kFailed };

// Starts the socket library where it needs starting; false when it cannot.
bool Start();
enum class Lookup { kFound, kNoSuchName, kNoAddress, kTemporary, kFailed };
// The IPv4 and IPv6 stream addresses of host:port, opaque, in order, into
// first (set only with kFound); FreeAddresses releases them. kNoSuchName: the
// resolver says the name does not exist, kNoAddress: it has no address of
// either family (both final); kTemporary: it may answer later.
// numericOnly: only a literal address, which never waits on a resolver.
Lookup ResolveAddresses(const std::string& host, uint16_t port, bool numericOnly,
                        const void*& first);
const void* NextAddress(const void* address);  // nullptr after the last
bool IsIpv6(const void* address);
void FreeAddresses(const void* first);
// Makes a non-blocking socket for the address and begins its connect: kDone
// connected, kWouldBlock under way (handle set either way), kFailed (nothing
// left open).
Result BeginConnect(const void* address, Handle& handle);
enum class Connected { kYes, kRefused, kFailed };
// Whether a connect under way succeeded, once the socket is writable.
Connected ConnectOutcome(Handle handle);
// Whether the last call that failed at once was refused by the peer.
bool LastCallRefused();
void SetNoDelay(Handle handle);
void Close(Handle handle);
// Waits at most ms for the socket to be readable (writable): 1 ready, 0 not
// yet (an interruption included), -1 failed.
int WaitSlice(Handle handle, bool forWrite, int ms);
// What can be sent or received now; kDone with the byte count (0 received:
// the peer closed).
Result SendSome(Handle handle, const char* data, std::size_t size, std::size_t& sent);
Result ReceiveSome(Handle handle, char* buffer, int size, int& received);

}  // namespace tavelo::engine::socket_platform
