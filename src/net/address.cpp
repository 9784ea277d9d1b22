#include "net/address.h"

#include <array>
#include <cctype>

namespace tavelo {

namespace {

struct SchemeName {
    std::string_view prefix;
    Scheme scheme;
    uint16_t port;
};

constexpr std::array<SchemeName, 5> kSchemes{{{"http://", Scheme::kHttp, 80},
                                              {"https://", Scheme::kHttps, 443},
                                              {"ftp://", Scheme::kFtp, 21},
                                              {"mms://", Scheme::kMms, 1755},
                                              {"rtsp://", Scheme::kRtsp, 554}}};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    // The cast keeps bytes above 0x7F from reaching tolower as negative values, which is
    // undefined.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

const SchemeName* SchemeOf(std::string_view address) {
    for (const SchemeName& s : kSchemes)
        if (StartsWithNoCase(address, s.prefix)) return &s;
    return nullptr;
}

std::optional<uint16_t> PortNumber(std::string_view digits) {
    // Five digits make at most 99999, so the sum below cannot overflow. Leading zeros count as
    // digits: "00080" is 80, "000080" is refused.
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    uint32_t port = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + static_cast<uint32_t>(c - '0');
    }
    if (port == 0 || port > 65535) return std::nullopt;
    return static_cast<uint16_t>(port);
}

}  // namespace

std::string_view WithoutFragment(std::string_view address) {
    return address.substr(0, address.find('#'));
}

std::optional<std::pair<std::string, uint16_t>> SplitHostPort(std::string_view hostPart,
                                                              uint16_t defaultPort) {
    std::string_view host = hostPart;
    std::string_view afterHost;
    // For "[::1]:8080" the bracket closes at 4, giving host "::1" and afterHost ":8080". Only a
    // colon may follow the bracket.
    if (!hostPart.empty() && hostPart.front() == '[') {
        const std::size_t close = hostPart.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = hostPart.substr(1, close - 1);
        afterHost = hostPart.substr(close + 1);
        if (!afterHost.empty() && afterHost.front() != ':') return std::nullopt;
    } else {
        // An IPv6 literal without brackets fails here: "::1" is cut at its first colon, and ":1"
        // is no port.
        const std::size_t colon = hostPart.find(':');
        host = hostPart.substr(0, colon);
        if (colon != std::string_view::npos) afterHost = hostPart.substr(colon);
    }
    // An empty host passes; SplitAddress refuses it itself. A bare colon, as in "host:", does not
    // get the default port, because PortNumber refuses empty digits.
    if (afterHost.empty()) return std::pair{std::string(host), defaultPort};
    const auto port = PortNumber(afterHost.substr(1));
    if (!port) return std::nullopt;
    return std::pair{std::string(host), *port};
}

std::optional<Address> SplitAddress(std::string_view address) {
    address = WithoutFragment(address);
    const SchemeName* scheme = SchemeOf(address);
    if (!scheme) return std::nullopt;
    const std::string_view rest = address.substr(scheme->prefix.size());
    // The host part ends at the first "/" or "?"; one that a "?" ends (no
    // path) is refused like one that nothing ends, so that "http://h?a@b/"
    // can never be read as user information "h?a" of host b.
    const std::size_t slash = rest.find_first_of("/?");
    if (slash == std::string_view::npos || rest[slash] != '/') return std::nullopt;
    std::string_view authority = rest.substr(0, slash);
    // User information ends at the last "@" of the authority.
    std::string_view userInfo;
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        userInfo = authority.substr(0, at);
        authority = authority.substr(at + 1);
    }
    auto hostPort = SplitHostPort(authority, scheme->port);
    if (!hostPort || hostPort->first.empty()) return std::nullopt;
    // Starts at the "/" found above, so the path is never empty.
    const std::string_view target = rest.substr(slash);
    const std::size_t question = target.find('?');
    Address parts{
        scheme->scheme,
        std::string(userInfo),
        std::move(hostPort->first),
        hostPort->second,
        std::string(authority),
        std::string(target.substr(0, question)),
        question == std::string_view::npos ? std::string() : std::string(target.substr(question))};
    return parts;
}

std::string AddressForLog(std::string_view address) {
    address = WithoutFragment(address);
    const SchemeName* scheme = SchemeOf(address);
    if (!scheme) return std::string(address);
    const std::size_t start = scheme->prefix.size();
    const std::size_t end = address.find_first_of("/?", start);
    // Without a "/" or "?", end is npos and the count is huge; substr clamps it to the rest of the
    // address.
    const std::string_view authority = address.substr(start, end - start);
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(address);
    const std::string_view userInfo = authority.substr(0, at);
    const std::size_t colon = userInfo.find(':');
    if (colon == std::string_view::npos) return std::string(address);
    std::string shown(address.substr(0, start + colon + 1));
    shown += "***";
    shown += address.substr(start + at);
    return shown;
}

}  // namespace tavelo
