// Addresses as both HTTP clients of the program take them apart: the remote
// text fetch and the download engine. Portable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavelo {

enum class Scheme { kHttp, kHttps, kFtp, kMms, kRtsp };

struct Address {
    Scheme scheme;
    std::string userInfo;  // "user:password" as written before the "@"; empty when none
    std::string hostName;  // without the port; an IPv6 literal without its brackets
    uint16_t port;         // as given, or the scheme's own
    std::string hostPart;  // the host part as written, ":port" included, without user information
    std::string path;      // from the first "/" after the host on, up to the query
    std::string query;     // from the "?" on; empty when none

    // What a request line asks for: the path and the query.
    std::string Target() const { return path + query; }
};

// The parts of an absolute address of a known scheme (http, https, ftp, mms,
// rtsp, in any case). The fragment ("#..." on) is cut off first: it belongs
// to the reader of a file, never to a request. Nothing when a host part has
// no "/" after it (a "?" ends it too), the host is empty, or the port is not
// a number from 1 to 65535.
std::optional<Address> SplitAddress(std::string_view address);

// The address up to, not including, its first "#".
std::string_view WithoutFragment(std::string_view address);

// "host", "host:port" or "[v6]:port" (defaultPort when absent); nothing when
// malformed. The host comes without brackets.
std::optional<std::pair<std::string, uint16_t>> SplitHostPort(std::string_view hostPart,
                                                              uint16_t defaultPort);

// The address as a log may show it: a password in its user information
// becomes "***", and the fragment is cut.
std::string AddressForLog(std::string_view address);

}  // namespace tavelo
