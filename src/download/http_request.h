// The HTTP request a connection sends and the reply header it reads back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavelo::engine {

// A signed link in a Location easily runs to several KiB.
constexpr std::size_t kReplyHeaderLimit = 65536;

struct RequestLines {
    std::string_view target;      // request path, or the whole address through a proxy
    std::string_view hostHeader;  // host part of the address, with its port if written
    std::string_view referer;
    int64_t rangeStart;  // 0 with rangeEnd 0: no Range line
    bool viaProxy;
    int64_t rangeEnd = 0;      // one past the last byte asked for; 0: to the end
    std::string_view ifRange;  // the first reply's validator, or empty
    bool keepAlive = false;    // leave the connection open for the next request
};

std::string BuildRequest(const RequestLines& lines);

// The address up to, not including, its last "/".
std::string DefaultReferer(std::string_view address);

struct ReplyHeader {
    int status = 0;
    std::optional<int64_t> contentLength;
    // Content-Length lines that disagree, or one that is not a number: the
    // body's end cannot be trusted.
    bool lengthInvalid = false;
    // The body is framed (chunked or other codings); it overrides any
    // Content-Length.
    bool transferEncoding = false;
    // The framing is chunked alone, which the engine reads for a 206.
    bool chunked = false;
    // "bytes first-last/total"; each is absent when that piece is malformed,
    // the total also when it is "*". A refusal's "bytes */total" gives the
    // total alone.
    std::optional<int64_t> rangeStart;
    std::optional<int64_t> rangeLast;
    std::optional<int64_t> rangeTotal;
    std::string location;
    std::string etag;               // as sent, quotes (and a weak W/) included
    std::string lastModified;       // as sent
    std::optional<int> retryAfter;  // seconds, when given as a number
    // Retry-After given as an HTTP date, and the reply's Date, as seconds
    // since 1970.
    std::optional<int64_t> retryAt;
    std::optional<int64_t> date;
    // The server ends the connection after this reply (Connection: close, or
    // HTTP/1.0 without keep-alive).
    bool closes = false;
};

// Length of the header through its empty line, or 0 while incomplete. Lines
// may end in CR LF or in a bare LF.
std::size_t ReplyHeaderLength(std::string_view received);

enum class ReplyStart { kHttp, kNotHttp, kUndecided };
// Whether the first bytes of a reply can be HTTP at all: kUndecided while
// fewer than five bytes have come and they begin "HTTP/".
ReplyStart ClassifyReplyStart(std::string_view received);

// Whether a complete reply header is an interim reply (100 Continue, 103
// Early Hints, any 1xx but 101), after which the final reply follows on the
// same connection. 101 switches protocols, which no request here asks for.
bool IsInterimReply(std::string_view header);

// Nothing when the status line is not "HTTP/" with a status of exactly three
// digits.
std::optional<ReplyHeader> ParseReplyHeader(std::string_view header);

// The size of a chunk from its line (without the line's end): hex digits,
// then optional blanks and ";extensions". Nothing when malformed or beyond
// 15 hex digits.
std::optional<int64_t> ParseChunkSize(std::string_view line);

}  // namespace tavelo::engine
