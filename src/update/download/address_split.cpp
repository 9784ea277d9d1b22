/*
 * Cuts an address up as views into the caller's text and copies the pieces into strings only for
 * the result. SplitAddress drops the fragment, finds the scheme in a fixed table that also gives
 * the default port, and leaves the port to SplitHostPort. HasUserInfo takes the same first steps,
 * so both judge the same host part.
 */
#include "update/download/address_split.h"

#include <array>
#include <cctype>

namespace {

struct Scheme {
    std::string_view prefix;
    Protocol protocol;
    uint16_t port;
};

// The prefixes must stay in lower case, because StartsWithNoCase folds only the address.
constexpr std::array<Scheme, 4> kSchemes{{{"http://", Protocol::kHttp, 80},
                                          {"ftp://", Protocol::kFtp, 21},
                                          {"mms://", Protocol::kMms, 1755},
                                          {"rtsp://", Protocol::kRtsp, 554}}};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // The cast matters: tolower is undefined for a negative char other than EOF.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

// An empty host passes here: ":80" gives an empty name and port 80, so SplitAddress checks the
// name itself.
std::optional<std::pair<std::string, uint16_t>> SplitHostPort(std::string_view hostPart,
                                                              uint16_t defaultPort) {
    const std::size_t colon = hostPart.find(':');
    if (colon == std::string_view::npos) return std::pair{std::string(hostPart), defaultPort};
    const std::string_view digits = hostPart.substr(colon + 1);
    // Five digits reach 99999 at most, so the sum below cannot overflow before the range check.
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    uint32_t port = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + static_cast<uint32_t>(c - '0');
    }
    if (port == 0 || port > 65535) return std::nullopt;
    return std::pair{std::string(hostPart.substr(0, colon)), static_cast<uint16_t>(port)};
}

std::string_view WithoutFragment(std::string_view address) {
    // Without a "#", find returns npos and substr keeps the whole address.
    return address.substr(0, address.find('#'));
}

namespace {

// The host part: from after the scheme's "//" to the next "/", if one follows.
std::optional<std::string_view> HostPartOf(std::string_view address, const Scheme& scheme) {
    const std::string_view rest = address.substr(scheme.prefix.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return rest.substr(0, slash);
}

}  // namespace

bool HasUserInfo(std::string_view address) {
    address = WithoutFragment(address);
    for (const Scheme& scheme : kSchemes) {
        if (!StartsWithNoCase(address, scheme.prefix)) continue;
        const auto hostPart = HostPartOf(address, scheme);
        return hostPart && hostPart->find('@') != std::string_view::npos;
    }
    return false;
}

std::optional<AddressParts> SplitAddress(std::string_view address) {
    // The fragment belongs to the reader of the file, never to a request.
    address = WithoutFragment(address);
    for (const Scheme& scheme : kSchemes) {
        if (!StartsWithNoCase(address, scheme.prefix)) continue;
        const auto hostPart = HostPartOf(address, scheme);
        if (!hostPart) return std::nullopt;
        // User information would be looked up as part of the host name, and
        // its password would travel in clear text: such an address is refused.
        if (hostPart->find('@') != std::string_view::npos) return std::nullopt;
        auto hostPort = SplitHostPort(*hostPart, scheme.port);
        if (!hostPort || hostPort->first.empty()) return std::nullopt;
        const std::string_view path = address.substr(scheme.prefix.size() + hostPart->size());
        return AddressParts{scheme.protocol, std::string(*hostPart), std::move(hostPort->first),
                            hostPort->second, std::string(path)};
    }
    return std::nullopt;
}
