/*
 * Turns a request description into the text of an HTTP GET and picks the status, length, range
 * start and redirect target out of the reply. Nothing here touches a socket or keeps state, so
 * each function depends on its arguments alone. On the reply side, received bytes go to
 * ReplyHeaderLength until it gives a non-zero length, and that many leading bytes are what
 * ParseReplyHeader expects.
 */
#include "update/download/http_request.h"

#include <cctype>

namespace {

constexpr std::string_view kUserAgent = "Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)";

// Header names are case-insensitive in HTTP, so "content-length" has to match "Content-Length".
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter because std::tolower is undefined for negative values, which a plain
        // char above 0x7F may be.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A decimal number that fills the whole text.
std::optional<int64_t> ParseNumber(std::string_view text) {
    // Eighteen digits stay below the int64_t maximum of about 9.22e18, so the loop cannot
    // overflow. Signs, inner spaces and empty text give nothing rather than a partial number.
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string BuildRequest(const RequestLines& lines) {
    std::string request;
    request.append("GET ").append(lines.target).append(" HTTP/1.1\r\n");
    request.append("Host: ").append(lines.hostHeader).append("\r\n");
    if (lines.viaProxy) {
        request.append("User-Agent: ").append(kUserAgent).append("\r\n");
        request.append("Proxy-Connection: Keep-Alive\r\n");
        request.append("\r\n\r\n");
        return request;
    }
    request.append("Accept: */*\r\n");
    request.append("Referer: ").append(lines.referer).append("\r\n");
    request.append("User-Agent: ").append(kUserAgent).append("\r\n");
    // The range is open-ended: a start of 500 gives "bytes=500-", which asks for everything from
    // byte 500 on.
    if (lines.rangeStart > 0)
        request.append("Range: bytes=").append(std::to_string(lines.rangeStart)).append("-\r\n");
    request.append("Pragma: no-cache\r\n");
    request.append("Cache-Control: no-cache\r\n");
    // No line ending here, since the next append supplies it together with the empty line that
    // ends the header.
    request.append("Connection: close");
    request.append("\r\n\r\n");
    return request;
}

std::string DefaultReferer(std::string_view address) {
    const std::size_t slash = address.rfind('/');
    return std::string(slash == std::string_view::npos ? address : address.substr(0, slash));
}

std::size_t ReplyHeaderLength(std::string_view received) {
    const std::size_t end = received.find("\r\n\r\n");
    // A match yields at least 4, so 0 can only mean that the empty line has not arrived yet.
    return end == std::string_view::npos ? 0 : end + 4;
}

std::optional<ReplyHeader> ParseReplyHeader(std::string_view header) {
    std::size_t lineEnd = header.find("\r\n");
    std::string_view statusLine = header.substr(0, lineEnd);
    if (statusLine.substr(0, 5) != "HTTP/") return std::nullopt;
    const std::size_t space = statusLine.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    // Only three characters after the first space are read, so "HTTP/1.1 206 Partial Content"
    // gives 206 and the reason text is ignored.
    const auto status = ParseNumber(Trim(statusLine.substr(space + 1, 3)));
    if (!status) return std::nullopt;
    ReplyHeader reply;
    reply.status = static_cast<int>(*status);
    // Each pass starts just behind the previous line ending, and the loop stops after the piece
    // that has none. Lines without a colon, including the empty one, are skipped. When a header is
    // repeated, the last one wins, even if its number is unreadable and clears the earlier value.
    while (lineEnd != std::string_view::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = header.find("\r\n", start);
        const std::string_view line = header.substr(
            start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = Trim(line.substr(0, colon));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (EqualsNoCase(name, "Content-Length")) {
            reply.contentLength = ParseNumber(value);
        } else if (EqualsNoCase(name, "Location")) {
            reply.location = std::string(value);
        } else if (EqualsNoCase(name, "Content-Range")) {
            // "bytes first-last/total"
            std::string_view range = value;
            if (range.substr(0, 6) == "bytes ") range.remove_prefix(6);
            reply.rangeStart = ParseNumber(Trim(range.substr(0, range.find('-'))));
        }
    }
    return reply;
}
