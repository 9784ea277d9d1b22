#include "update/download/address_split.h"

#include <array>
#include <cctype>

namespace {

struct Scheme {
    std::string_view prefix;
    Protocol protocol;
    uint16_t port;
};

constexpr std::array<Scheme, 4> kSchemes{{{"http://", Protocol::kHttp, 80},
                                          {"ftp://", Protocol::kFtp, 21},
                                          {"mms://", Protocol::kMms, 1755},
                                          {"rtsp://", Protocol::kRtsp, 554}}};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<std::pair<std::string, uint16_t>> SplitHostPort(std::string_view hostPart,
                                                              uint16_t defaultPort) {
    const std::size_t colon = hostPart.find(':');
    if (colon == std::string_view::npos) return std::pair{std::string(hostPart), defaultPort};
    const std::string_view digits = hostPart.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    uint32_t port = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + static_cast<uint32_t>(c - '0');
    }
    if (port == 0 || port > 65535) return std::nullopt;
    return std::pair{std::string(hostPart.substr(0, colon)), static_cast<uint16_t>(port)};
}

std::optional<AddressParts> SplitAddress(std::string_view address) {
    for (const Scheme& scheme : kSchemes) {
        if (!StartsWithNoCase(address, scheme.prefix)) continue;
        const std::string_view rest = address.substr(scheme.prefix.size());
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view hostPart = rest.substr(0, slash);
        auto hostPort = SplitHostPort(hostPart, scheme.port);
        if (!hostPort || hostPort->first.empty()) return std::nullopt;
        return AddressParts{scheme.protocol, std::string(hostPart), std::move(hostPort->first),
                            hostPort->second, std::string(rest.substr(slash))};
    }
    return std::nullopt;
}
