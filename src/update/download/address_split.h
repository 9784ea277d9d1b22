// Splitting a source address into protocol, host, port and request path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class Protocol { kHttp, kFtp, kMms, kRtsp };

struct AddressParts {
    Protocol protocol;
    std::string hostPart;  // as written, with ":port" when given
    std::string hostName;  // without the port
    uint16_t port;
    std::string path;  // from the first "/" after the host on, unchanged
};

// Nothing for an unknown scheme (https among them), a host part that no "/"
// follows, a host part with user information ("user:password@"), or a port
// that is not a number from 1 to 65535. A fragment ("#..." on) is cut off
// first.
std::optional<AddressParts> SplitAddress(std::string_view address);

// The address up to, not including, its first "#".
std::string_view WithoutFragment(std::string_view address);

// Whether the host part of a known scheme's address holds an "@".
bool HasUserInfo(std::string_view address);

// "host" or "host:port" (port 80 when absent); nothing when malformed.
std::optional<std::pair<std::string, uint16_t>> SplitHostPort(std::string_view hostPart,
                                                              uint16_t defaultPort);
