// The download engine's reply header: the end of the header is found only
// through its empty line (CR LF or bare LF), parsing any bytes gives a sane
// result or none, and a Location never resolves to an address with a control
// byte or space in it; a chunk size line gives a size that fits or none.
#include <cstdint>

#include "fuzz_check.h"
#include "net/address.h"
#include "net/location_resolve.h"
#include "net/redirect_rules.h"
#include "download/http_request.h"

using namespace tavelo;
using namespace tavelo::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view received(reinterpret_cast<const char*>(data), size);
    size_t length = ReplyHeaderLength(received);
    Check(length <= received.size(), "the header lies inside what was received");
    if (length > 0) {
        Check(length >= 2 && received[length - 1] == '\n' &&
                  (received[length - 2] == '\n' ||
                   (length >= 3 && received.substr(length - 3, 3) == "\n\r\n")),
              "the header ends with its empty line");
        Check(ReplyHeaderLength(received.substr(0, length - 1)) == 0,
              "the first empty line ends it");
    }
    std::string_view header = length > 0 ? received.substr(0, length) : received;
    if (std::optional<ReplyHeader> reply = ParseReplyHeader(header)) {
        Check(reply->status >= 0 && reply->status <= 999, "a three-digit status");
        if (reply->contentLength) Check(*reply->contentLength >= 0, "a length is not negative");
        if (reply->rangeStart) Check(*reply->rangeStart >= 0, "a range starts at 0 or later");
        if (reply->chunked) Check(reply->transferEncoding, "chunked is a Transfer-Encoding");
        Check(ClassifyReplyStart(header) == ReplyStart::kHttp, "a reply begins with HTTP/");
        if (auto target =
                ResolveLocation("http://h:81/a/b.exe?q", reply->location, kDownloadRedirects)) {
            for (char c : *target)
                Check(static_cast<unsigned char>(c) > 0x20 && c != 0x7F,
                      "no control byte or space reaches the request line");
            const auto parts = SplitAddress(*target);
            Check(parts && parts->scheme == Scheme::kHttp,
                  "a resolved Location is an http address");
        }
    }
    // Any first line as a chunk's size line: a size that fits, or none.
    const std::string_view line = received.substr(0, received.find('\n'));
    if (const auto chunk = ParseChunkSize(line)) Check(*chunk >= 0, "a chunk size is not negative");
    return 0;
}
