// The HTTP request a connection sends and the reply header it reads back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr std::size_t kReplyHeaderLimit = 4097;

struct RequestLines {
    std::string_view target;      // request path, or the whole address through a proxy
    std::string_view hostHeader;  // host part of the address, with its port if written
    std::string_view referer;
    int64_t rangeStart;  // 0: no Range line
    bool viaProxy;
};

std::string BuildRequest(const RequestLines& lines);

// The address up to, not including, its last "/".
std::string DefaultReferer(std::string_view address);

struct ReplyHeader {
    int status = 0;
    std::optional<int64_t> contentLength;
    std::optional<int64_t> rangeStart;  // first byte of a Content-Range
    std::string location;
};

// Length of the header through its empty line, or 0 while incomplete.
std::size_t ReplyHeaderLength(std::string_view received);

// Nothing when the status line is not HTTP.
std::optional<ReplyHeader> ParseReplyHeader(std::string_view header);
