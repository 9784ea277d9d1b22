#include "download/http_request.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "download/http_date.h"

namespace tavelo::engine {

namespace {

constexpr std::string_view kUserAgent = "Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)";

// Header names are compared without regard to case. The casts matter: std::tolower is undefined
// for a negative char, which a byte above 127 can be.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // CR is dropped at the end only, where a line ending may have left it.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A decimal number that fills the whole text. Leading zeros are allowed
// (a server may pad a length to a fixed width); the value must fit 18 digits.
std::optional<int64_t> ParseNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    // Checked after the zeros are gone, so padding does not count. Eighteen nines still fit
    // int64_t, so the loop below cannot overflow.
    if (text.size() > 18) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        // Signs, inner blanks and the "*" of an unknown total all end here and give nothing.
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
    // rangeEnd is exclusive but HTTP names the last byte itself: 0 and 1000 give "bytes=0-999",
    // while 500 and 0 give the open "bytes=500-".
    if (lines.rangeStart > 0 || lines.rangeEnd > 0) {
        request.append("Range: bytes=").append(std::to_string(lines.rangeStart)).append("-");
        if (lines.rangeEnd > 0) request.append(std::to_string(lines.rangeEnd - 1));
        request.append("\r\n");
        // Kept inside the Range branch, since If-Range has no meaning without a Range line.
        if (!lines.ifRange.empty())
            request.append("If-Range: ").append(lines.ifRange).append("\r\n");
    }
    request.append("Pragma: no-cache\r\n");
    request.append("Cache-Control: no-cache\r\n");
    // HTTP/1.1 keeps a connection open by default, so only closing has to be asked for.
    if (!lines.keepAlive) request.append("Connection: close\r\n");
    request.append("\r\n");
    return request;
}

std::string DefaultReferer(std::string_view address) {
    const std::size_t slash = address.rfind('/');
    return std::string(slash == std::string_view::npos ? address : address.substr(0, slash));
}

std::size_t ReplyHeaderLength(std::string_view received) {
    // The first empty line: a line feed followed by another, or by CR LF.
    for (std::size_t at = received.find('\n'); at != std::string_view::npos;
         at = received.find('\n', at + 1)) {
        // The size checks keep a header cut in the middle of its empty line at 0, until more bytes
        // have come.
        if (at + 1 < received.size() && received[at + 1] == '\n') return at + 2;
        if (at + 2 < received.size() && received[at + 1] == '\r' && received[at + 2] == '\n')
            return at + 3;
    }
    return 0;
}

ReplyStart ClassifyReplyStart(std::string_view received) {
    constexpr std::string_view kStart = "HTTP/";
    // Only the bytes both sides have are compared: "HTT" is undecided, "HTX" is refused at once,
    // and empty input is undecided.
    const std::size_t n = std::min(received.size(), kStart.size());
    if (received.substr(0, n) != kStart.substr(0, n)) return ReplyStart::kNotHttp;
    return n == kStart.size() ? ReplyStart::kHttp : ReplyStart::kUndecided;
}

namespace {

// "HTTP/x.y ddd[ reason]": the status, or nothing.
std::optional<int> ParseStatusLine(std::string_view line) {
    if (line.substr(0, 5) != "HTTP/") return std::nullopt;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(space + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // The character after the third must be a blank, so "2000" is not read as 200. A line that
    // ends right after the digits is accepted.
    if (rest.size() < 3 || (rest.size() > 3 && rest[3] != ' ' && rest[3] != '\t'))
        return std::nullopt;
    // ParseNumber refuses anything but digits, and three digits always fit an int.
    const auto status = ParseNumber(rest.substr(0, 3));
    if (!status) return std::nullopt;
    return static_cast<int>(*status);
}

void ParseContentRange(std::string_view value, ReplyHeader& reply) {
    if (value.substr(0, 6) != "bytes ") return;
    value.remove_prefix(6);
    value = Trim(value);
    if (value.substr(0, 2) == "*/") {
        // A refused range: only the size.
        reply.rangeTotal = ParseNumber(Trim(value.substr(2)));
        return;
    }
    const std::size_t dash = value.find('-');
    const std::size_t slash = value.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return;
    reply.rangeStart = ParseNumber(Trim(value.substr(0, dash)));
    reply.rangeLast = ParseNumber(Trim(value.substr(dash + 1, slash - dash - 1)));
    reply.rangeTotal = ParseNumber(Trim(value.substr(slash + 1)));
}

}  // namespace

bool IsInterimReply(std::string_view header) {
    // Without a line feed, end is npos and substr takes the whole text.
    const std::size_t end = header.find('\n');
    std::string_view line = header.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto status = ParseStatusLine(line);
    return status && *status >= 100 && *status <= 199 && *status != 101;
}

std::optional<ReplyHeader> ParseReplyHeader(std::string_view header) {
    std::vector<std::string_view> lines;
    for (std::size_t from = 0; from < header.size();) {
        std::size_t end = header.find('\n', from);
        if (end == std::string_view::npos) end = header.size();
        std::string_view line = header.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        from = end + 1;
    }
    if (lines.empty()) return std::nullopt;
    const auto status = ParseStatusLine(lines.front());
    if (!status) return std::nullopt;
    ReplyHeader reply;
    reply.status = *status;
    const bool http10 = lines.front().substr(0, 9) == "HTTP/1.0 ";
    bool keepAlive = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = Trim(line.substr(0, colon));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (EqualsNoCase(name, "Content-Length")) {
            const auto length = ParseNumber(value);
            if (!length || (reply.contentLength && *reply.contentLength != *length))
                reply.lengthInvalid = true;
            if (length) reply.contentLength = length;
        } else if (EqualsNoCase(name, "Transfer-Encoding")) {
            reply.chunked = !reply.transferEncoding && EqualsNoCase(value, "chunked");
            reply.transferEncoding = true;
        } else if (EqualsNoCase(name, "Location")) {
            reply.location = std::string(value);
        } else if (EqualsNoCase(name, "Content-Range")) {
            ParseContentRange(value, reply);
        } else if (EqualsNoCase(name, "ETag")) {
            reply.etag = std::string(value);
        } else if (EqualsNoCase(name, "Last-Modified")) {
            reply.lastModified = std::string(value);
        } else if (EqualsNoCase(name, "Retry-After")) {
            const auto seconds = ParseNumber(value);
            if (seconds && *seconds <= INT32_MAX) reply.retryAfter = static_cast<int>(*seconds);
            if (!seconds) reply.retryAt = ParseHttpDate(value);
        } else if (EqualsNoCase(name, "Date")) {
            reply.date = ParseHttpDate(value);
        } else if (EqualsNoCase(name, "Connection")) {
            if (EqualsNoCase(value, "close")) reply.closes = true;
            if (EqualsNoCase(value, "keep-alive")) keepAlive = true;
        }
    }
    if (http10 && !keepAlive) reply.closes = true;
    return reply;
}

std::optional<int64_t> ParseChunkSize(std::string_view line) {
    std::size_t digits = 0;
    int64_t size = 0;
    while (digits < line.size() && std::isxdigit(static_cast<unsigned char>(line[digits]))) {
        if (digits == 15) return std::nullopt;
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[digits])));
        size = size * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    std::string_view rest = line.substr(digits);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (!rest.empty() && rest.front() != ';') return std::nullopt;
    return size;
}

}  // namespace tavelo::engine
