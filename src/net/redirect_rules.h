// Which redirects each HTTP client of the program follows, in one place.
#pragma once

#include <array>

#include "net/address.h"

namespace tavelo {

struct RedirectRule {
    std::array<int, 5> statuses;  // the replies that are redirects
    int most;                     // redirects followed for one address
    bool toHttps;                 // whether a Location may name an https:// address

    bool Follows(int status) const {
        for (int s : statuses)
            if (s == status) return true;
        return false;
    }
    bool ReachesScheme(Scheme scheme) const {
        return scheme == Scheme::kHttp || (toHttps && scheme == Scheme::kHttps);
    }
};

// The remote text fetch: WinINet speaks TLS, and a browser goes as far.
inline constexpr RedirectRule kTextFetchRedirects{{301, 302, 303, 307, 308}, 20, true};
// The download engine: its own sockets speak plain HTTP only. Every
// connection's GET follows them, ranged ones included, to the same file.
inline constexpr RedirectRule kDownloadRedirects{{301, 302, 303, 307, 308}, 20, false};

}  // namespace tavelo
