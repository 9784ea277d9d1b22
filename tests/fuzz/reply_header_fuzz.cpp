// The download engine's reply header: the end of the header is found only
// through its empty line, and parsing any bytes gives a sane result or none.
#include <cstdint>

#include "fuzz_check.h"
#include "update/download/http_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view received(reinterpret_cast<const char*>(data), size);
    size_t length = ReplyHeaderLength(received);
    Check(length <= received.size(), "the header lies inside what was received");
    if (length > 0) {
        Check(length >= 4 && received.substr(length - 4, 4) == "\r\n\r\n",
              "the header ends with its empty line");
        Check(received.substr(0, length - 4).find("\r\n\r\n") == std::string_view::npos,
              "the first empty line ends it");
    }
    std::string_view header = length > 0 ? received.substr(0, length) : received;
    if (std::optional<ReplyHeader> reply = ParseReplyHeader(header)) {
        Check(reply->status >= 0 && reply->status <= 999, "a three-digit status");
        if (reply->contentLength) Check(*reply->contentLength >= 0, "a length is not negative");
        if (reply->rangeStart) Check(*reply->rangeStart >= 0, "a range starts at 0 or later");
    }
    return 0;
}
