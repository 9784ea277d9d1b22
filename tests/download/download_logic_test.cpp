// The engine's pure rules: request lines, reply header, part
// planning, renaming and the task defaults.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "sha256.h"
#include "download/auto_rename.h"
#include "download/http_request.h"
#include "download/file_version.h"
#include "download/part_plan.h"
#include "download/part_schedule.h"
#include "download/download_request.h"

using namespace tavelo;
using namespace tavelo::engine;

namespace {

// Spliced into every expected request in the table below, so a change to the agent line sent must
// be matched here byte for byte. It carries its own CRLF, which is why the next field can follow
// it directly.
constexpr const char* kAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n";

// The fourth value is the first byte wanted and the sixth an exclusive end, so 262144 up to
// 1048576 goes out as bytes=262144-1048575. Starting at 0 without an end sends no Range line at
// all. The proxied case puts the whole address on the request line and leaves out Accept, Referer
// and Range, even though a referer and an offset of 4096 are given.
TEST(RequestLines, ByteForByte) {
    const std::string agent = kAgent;
    struct Case {
        RequestLines lines;
        std::string expected;
    } cases[] = {
        {{"/Tavelo.exe", "127.0.0.1:8765", "http://127.0.0.1:8765", 0, false},
         "GET /Tavelo.exe HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nAccept: */*\r\n"
         "Referer: http://127.0.0.1:8765\r\n" +
             agent + "Pragma: no-cache\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n"},
        {{"/a/b.bin", "host", "http://host/a", 209715, false},
         "GET /a/b.bin HTTP/1.1\r\nHost: host\r\nAccept: */*\r\nReferer: http://host/a\r\n" +
             agent +
             "Range: bytes=209715-\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n"
             "Connection: close\r\n\r\n"},
        // Bounded ranges on a connection left open; later ones name the
        // first reply's version.
        {{"/a/b.bin", "host", "http://host/a", 0, false, 262144, "", true},
         "GET /a/b.bin HTTP/1.1\r\nHost: host\r\nAccept: */*\r\nReferer: http://host/a\r\n" +
             agent +
             "Range: bytes=0-262143\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n\r\n"},
        {{"/a/b.bin", "host", "http://host/a", 262144, false, 1048576, "\"v1\"", true},
         "GET /a/b.bin HTTP/1.1\r\nHost: host\r\nAccept: */*\r\nReferer: http://host/a\r\n" +
             agent +
             "Range: bytes=262144-1048575\r\nIf-Range: \"v1\"\r\nPragma: no-cache\r\n"
             "Cache-Control: no-cache\r\n\r\n"},
        {{"http://host/a/b.bin", "host", "ignored", 4096, true},
         "GET http://host/a/b.bin HTTP/1.1\r\nHost: host\r\n" + agent +
             "Proxy-Connection: Keep-Alive\r\n\r\n\r\n"},
    };
    // Whole strings are compared, so the order of the fields and the number of line ends count as
    // much as the values.
    for (const Case& c : cases) EXPECT_EQ(BuildRequest(c.lines), c.expected);
}

TEST(RequestLines, DefaultRefererIsAddressUpToLastSlash) {
    EXPECT_EQ(DefaultReferer("http://127.0.0.1:8765/Tavelo.exe"), "http://127.0.0.1:8765");
    EXPECT_EQ(DefaultReferer("http://h/a/b/c.bin?x=1"), "http://h/a/b");
}

// Field names match in any case, and blanks around a value are dropped. The sample agrees with
// itself: bytes 200 to 999 inclusive are the 800 announced.
TEST(ReplyHeader, FieldsAndEnd) {
    const std::string header =
        "HTTP/1.1 206 Partial Content\r\ncontent-length: 800\r\nContent-Range: bytes 200-999/1000"
        "\r\nLocation:  /x \r\n\r\n";
    // The length includes the empty line that ends the header, so it is also the offset of the
    // first body byte.
    EXPECT_EQ(ReplyHeaderLength(header + "body"), header.size());
    // Zero means the header has not ended yet, which a caller must tell apart from a header that
    // fails to parse.
    EXPECT_EQ(ReplyHeaderLength("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n"), 0u);
    const auto reply = ParseReplyHeader(header);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 206);
    EXPECT_EQ(reply->contentLength, 800);
    EXPECT_EQ(reply->rangeStart, 200);
    EXPECT_EQ(reply->location, "/x");
    EXPECT_FALSE(ParseReplyHeader("SSH-2.0-OpenSSH\r\n\r\n"));
    // A length that was not sent stays unset rather than becoming 0, since 0 is a valid length for
    // an empty file.
    EXPECT_FALSE(ParseReplyHeader("HTTP/1.1 200 OK\r\n\r\n")->contentLength);
}

TEST(ReplyHeader, ValidatorsRetryAfterAndTheConnectionsEnd) {
    const auto reply = ParseReplyHeader(
        "HTTP/1.1 503 Busy\r\nETag: \"abc\"\r\nLast-Modified: Mon, 01 Jan 2024 00:00:00 GMT\r\n"
        "Retry-After: 3\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(reply);
    // The quotes are part of the ETag and are kept, because If-Range has to send the value back
    // exactly as it came.
    EXPECT_EQ(reply->etag, "\"abc\"");
    EXPECT_EQ(reply->lastModified, "Mon, 01 Jan 2024 00:00:00 GMT");
    EXPECT_EQ(reply->retryAfter, 3);
    EXPECT_TRUE(reply->closes);
    // A date in Retry-After is not a number of seconds.
    EXPECT_FALSE(ParseReplyHeader("HTTP/1.1 503 Busy\r\nRetry-After: Wed, 21 Oct 2015 07:28:00 "
                                  "GMT\r\n\r\n")
                     ->retryAfter);
    // Without a Connection field the protocol version decides: 1.1 stays open and 1.0 closes,
    // unless a 1.0 reply says keep-alive.
    EXPECT_FALSE(ParseReplyHeader("HTTP/1.1 200 OK\r\n\r\n")->closes);
    EXPECT_TRUE(ParseReplyHeader("HTTP/1.0 200 OK\r\n\r\n")->closes);
    EXPECT_FALSE(ParseReplyHeader("HTTP/1.0 200 OK\r\nConnection: keep-alive\r\n\r\n")->closes);
}

// The ETag outranks the date: equal ETags mean the same version though the dates are Mon and Tue,
// and different ETags mean another version though both dates are Mon.
TEST(FileVersion, ValidatorsThatDifferAreAnotherVersion) {
    const FileVersion first{"\"v1\"", "Mon"};
    EXPECT_TRUE(SameVersion(first, {"\"v1\"", "Tue"}));  // the ETag decides
    EXPECT_FALSE(SameVersion(first, {"\"v2\"", "Mon"}));
    EXPECT_FALSE(SameVersion({"", "Mon"}, {"\"v2\"", "Tue"}));
    EXPECT_TRUE(SameVersion({"", ""}, {"\"v2\"", "Tue"}));  // nothing to tell by
    EXPECT_TRUE(SameVersion(first, {"", ""}));
    EXPECT_EQ(IfRangeValue(first), "\"v1\"");
    // If-Range needs a strong validator, so an ETag marked W/ is passed over and the date is sent
    // in its place.
    EXPECT_EQ(IfRangeValue({"W/\"v1\"", "Mon"}), "Mon");  // a weak ETag may not be used
    EXPECT_EQ(IfRangeValue({"", ""}), "");
}

TEST(FileVersion, EachHostIsComparedWithItsOwnFirstReply) {
    HostVersions versions;
    const std::string a = VersionHost("http://Mirror-A.example:8080/f.bin");
    const std::string b = VersionHost("http://mirror-b.example/f.bin?x");
    EXPECT_EQ(a, "mirror-a.example:8080");
    EXPECT_EQ(b, "mirror-b.example:80");
    EXPECT_EQ(VersionHost("http://[::1]:81/f"), "::1:81");
    EXPECT_EQ(versions.IfRange(a), "");  // not answered yet: no If-Range
    EXPECT_TRUE(versions.Matches(a, {"\"a1\"", "Mon"}));
    EXPECT_TRUE(versions.Matches(b, {"\"b1\"", "Tue"}));  // another host, its own ETag
    EXPECT_EQ(versions.IfRange(a), "\"a1\"");
    EXPECT_EQ(versions.IfRange(b), "\"b1\"");
    EXPECT_TRUE(versions.Matches(a, {"\"a1\"", "Mon"}));
    EXPECT_FALSE(versions.Matches(a, {"\"b1\"", "Tue"}));  // the file changed on host a
    EXPECT_FALSE(versions.Matches(b, {"\"a1\"", "Mon"}));
    EXPECT_TRUE(versions.Matches(VersionHost("http://MIRROR-A.example:8080/g"), {"\"a1\"", ""}));
}

// Either kind of line end may close a line, even mixed within one header. With CRLF throughout, 17
// + 19 + 2 bytes give 38; with bare LF, 16 + 18 + 1 give 35. A trailing CR alone is not yet an
// empty line, so that case still gives 0. In the last case the second empty line already belongs
// to the body, so the length stops at 19.
TEST(ReplyHeader, EndsAtTheFirstEmptyLineWithOrWithoutCarriageReturns) {
    const struct {
        std::string received;
        std::size_t length;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", 38},
        {"HTTP/1.1 200 OK\nContent-Length: 3\n\nabc", 35},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\n\r\nabc", 37},
        {"HTTP/1.1 200 OK\nContent-Length: 3\r\n\nabc", 36},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n", 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r", 0},
        {"HTTP/1.1 200 OK\r\n\r\n\r\n", 19},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplyHeaderLength(c.received), c.length) << c.received;
    // The parser must accept the same bare line feeds as the length check, or a header found
    // complete would then yield no fields.
    const auto reply = ParseReplyHeader(
        "HTTP/1.1 206 Partial\nContent-Length: 10\nContent-Range: "
        "bytes 0-9/50\nLocation: /x\n\n");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 206);
    EXPECT_EQ(reply->contentLength, 10);
    EXPECT_EQ(reply->rangeStart, 0);
    EXPECT_EQ(reply->rangeLast, 9);
    EXPECT_EQ(reply->rangeTotal, 50);
    EXPECT_EQ(reply->location, "/x");
}

// The status must be exactly three digits, so 20, 2000 and 2x0 are all refused. The reason phrase
// may be missing, but the protocol name must be in capitals.
TEST(ReplyHeader, StatusLineTable) {
    const struct {
        const char* header;
        int status;  // 0: not a reply
    } cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n", 200},
        {"HTTP/1.0 404\r\n\r\n", 404},
        {"HTTP/1.1 302 Found\r\n\r\n", 302},
        {"HTTP/1.1 2000 OK\r\n\r\n", 0},
        {"HTTP/1.1 20 OK\r\n\r\n", 0},
        {"HTTP/1.1 2x0 OK\r\n\r\n", 0},
        {"HTTP/1.1\r\n\r\n", 0},
        {"http/1.1 200 OK\r\n\r\n", 0},
        {"SSH-2.0-OpenSSH\r\n\r\n", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        const auto reply = ParseReplyHeader(c.header);
        // A refused header counts as 0 here, so one column covers both outcomes and an empty
        // result is never dereferenced.
        EXPECT_EQ(reply ? reply->status : 0, c.status) << c.header;
    }
}

TEST(ReplyHeader, LengthsFramingAndRanges) {
    const struct {
        const char* lines;
        bool lengthInvalid;
        bool transferEncoding;
        std::optional<int64_t> length, first, last, total;
    } cases[] = {
        {"Content-Length: 5\r\n", false, false, 5, {}, {}, {}},
        {"Content-Length: 5\r\nContent-Length: 5\r\n", false, false, 5, {}, {}, {}},
        {"Content-Length: 5\r\nContent-Length: 9\r\n", true, false, 9, {}, {}, {}},
        {"Content-Length: 5x\r\n", true, false, {}, {}, {}, {}},
        {"Content-Length: 00000000000001048576\r\n", false, false, 1048576, {}, {}, {}},
        {"Content-Length: 0\r\n", false, false, 0, {}, {}, {}},
        {"Content-Length: 000\r\n", false, false, 0, {}, {}, {}},
        {"Content-Length: 1000000000000000000\r\n", true, false, {}, {}, {}, {}},
        {"Content-Length: 999999999999999999\r\n", false, false, 999999999999999999, {}, {}, {}},
        {"Content-Range: bytes 0010-0019/000100\r\n", false, false, {}, 10, 19, 100},
        {"Transfer-Encoding: chunked\r\n", false, true, {}, {}, {}, {}},
        {"transfer-encoding: gzip\r\nContent-Length: 5\r\n", false, true, 5, {}, {}, {}},
        {"Content-Range: bytes 10-19/100\r\n", false, false, {}, 10, 19, 100},
        {"Content-Range: bytes 10-19/*\r\n", false, false, {}, 10, 19, {}},
        {"Content-Range: bytes */100\r\n", false, false, {}, {}, {}, 100},  // a refusal's size
        {"Content-Range: bytes */0\r\n", false, false, {}, {}, {}, 0},
        {"Content-Range: bytes */x\r\n", false, false, {}, {}, {}, {}},
        {"Content-Range: 10-19/100\r\n", false, false, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto reply = ParseReplyHeader(std::string("HTTP/1.1 200 OK\r\n") + c.lines + "\r\n");
        ASSERT_TRUE(reply) << c.lines;
        EXPECT_EQ(reply->lengthInvalid, c.lengthInvalid) << c.lines;
        EXPECT_EQ(reply->transferEncoding, c.transferEncoding) << c.lines;
        EXPECT_EQ(reply->contentLength, c.length) << c.lines;
        EXPECT_EQ(reply->rangeStart, c.first) << c.lines;
        EXPECT_EQ(reply->rangeLast, c.last) << c.lines;
        EXPECT_EQ(reply->rangeTotal, c.total) << c.lines;
    }
}

TEST(ReplyHeader, ChunkedAloneIsReadableAndChunkSizes) {
    const struct {
        const char* lines;
        bool chunked;
    } framings[] = {
        {"Transfer-Encoding: chunked\r\n", true},
        {"Transfer-Encoding: Chunked \r\n", true},
        {"Transfer-Encoding: gzip, chunked\r\n", false},
        {"Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", false},
        {"Content-Length: 5\r\n", false},
    };
    for (const auto& c : framings) {
        const auto reply = ParseReplyHeader(std::string("HTTP/1.1 206 OK\r\n") + c.lines + "\r\n");
        ASSERT_TRUE(reply) << c.lines;
        EXPECT_EQ(reply->chunked, c.chunked) << c.lines;
    }
    const struct {
        const char* line;
        std::optional<int64_t> size;
    } sizes[] = {
        {"1388", 5000},
        {"1388;piece=1", 5000},
        {"1388 ; x", 5000},
        {"0", 0},
        {"fFfF", 65535},
        {"", {}},
        {";x", {}},
        {"12g", {}},
        {"-1", {}},
        {"1 2", {}},
        {"fffffffffffffff", 0xfffffffffffffff},
        {"1000000000000000", {}},
    };
    for (const auto& c : sizes) EXPECT_EQ(ParseChunkSize(c.line), c.size) << c.line;
}

// Interim replies come before the real one and have to be skipped. 101 is the exception: after it
// the connection speaks another protocol, so no ordinary reply follows.
TEST(ReplyHeader, InterimRepliesTable) {
    const struct {
        const char* header;
        bool interim;
    } cases[] = {
        {"HTTP/1.1 100 Continue\r\n\r\n", true},
        {"HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n", true},
        {"HTTP/1.1 102\n\n", true},
        {"HTTP/1.1 199 Whatever\r\n\r\n", true},
        {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n", false},
        {"HTTP/1.1 200 OK\r\n\r\n", false},
        {"HTTP/1.1 1000 Continue\r\n\r\n", false},
        {"garbage 100 Continue\r\n\r\n", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsInterimReply(c.header), c.interim) << c.header;
}

// Bytes may arrive one at a time, so a start that still matches stays undecided until all of HTTP/
// is there. A mismatch settles it at once: HTX is refused at its third byte without waiting for
// five.
TEST(ReplyHeader, OnlyHttpMayBegin) {
    EXPECT_EQ(ClassifyReplyStart(""), ReplyStart::kUndecided);
    EXPECT_EQ(ClassifyReplyStart("HTT"), ReplyStart::kUndecided);
    EXPECT_EQ(ClassifyReplyStart("HTTP/"), ReplyStart::kHttp);
    EXPECT_EQ(ClassifyReplyStart("HTTP/1.1 200"), ReplyStart::kHttp);
    EXPECT_EQ(ClassifyReplyStart("garbage"), ReplyStart::kNotHttp);
    EXPECT_EQ(ClassifyReplyStart("HTX"), ReplyStart::kNotHttp);
    EXPECT_EQ(ClassifyReplyStart("\x89PNG"), ReplyStart::kNotHttp);
}

// Each pair is a start and an exclusive end, so one part's end is the next one's start.
struct PlanCase {
    int64_t total;
    int connections;
    std::vector<std::pair<int64_t, int64_t>> parts;
};

// 20480 bytes over 5 connections give parts of 4096, while 19999 would give less than that and
// stays whole. What does not divide evenly goes to the last part: 100003 leaves it 20003 bytes. An
// empty file has no parts.
TEST(PartPlan, Table) {
    const PlanCase cases[] = {
        {19999, 5, {{0, 19999}}},
        {20480, 5, {{0, 4096}, {4096, 8192}, {8192, 12288}, {12288, 16384}, {16384, 20480}}},
        {100000, 5, {{0, 20000}, {20000, 40000}, {40000, 60000}, {60000, 80000}, {80000, 100000}}},
        {100003, 5, {{0, 20000}, {20000, 40000}, {40000, 60000}, {60000, 80000}, {80000, 100003}}},
        {1048576, 1, {{0, 1048576}}},
        {0, 5, {}},
    };
    for (const PlanCase& c : cases) {
        const auto parts = PlanParts(c.total, c.connections);
        // This has to stop the test on a mismatch, because the loop below indexes both lists by
        // the same count.
        ASSERT_EQ(parts.size(), c.parts.size()) << c.total;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].start, c.parts[i].first);
            EXPECT_EQ(parts[i].end, c.parts[i].second);
            // A fresh part has received nothing, so its position equals its start.
            EXPECT_EQ(parts[i].position, c.parts[i].first);
        }
    }
}

TEST(PartPlan, IdleConnectionHalvesTheLargestRemainder) {
    std::vector<FilePart> parts = PlanParts(200000, 2);  // 0-100000, 100000-200000
    parts[0].position = 60000;                           // 40000 left: too small
    parts[1].position = 110000;                          // 90000 left
    // With both parts held there is no free one to hand out, which is the situation in which
    // splitting is called for.
    parts[0].held = parts[1].held = true;
    EXPECT_EQ(FirstFreePart(parts), -1);
    const int added = SplitLargestPart(parts);
    ASSERT_EQ(added, 2);
    // Only what is left gets halved, not the whole part: 110000 + 90000 / 2 = 155000. The new part
    // is appended, so the indexes of parts already held stay valid.
    EXPECT_EQ(parts[1].end, 155000);
    EXPECT_EQ(parts[2].start, 155000);
    EXPECT_EQ(parts[2].end, 200000);
    EXPECT_FALSE(parts[2].held);
    EXPECT_EQ(FirstFreePart(parts), 2);

    std::vector<FilePart> small = PlanParts(200000, 2);
    small[0].position = small[0].end;
    // One byte below the limit: 40959 left is refused, while 40960 may be split into two halves of
    // 20480. The finished first part has nothing to offer.
    small[1].position = 200000 - 40959;
    EXPECT_EQ(SplitLargestPart(small), -1);
    small[1].position = 200000 - 40960;
    EXPECT_EQ(SplitLargestPart(small), 2);
}

TEST(PartPlan, TheFirstPartKeepsWhatTheFirstRequestAskedForAndAShare) {
    // 1.5 MB: the first connection, up to speed, keeps its 256 KiB and takes
    // an even share of the rest like the four new ones.
    auto parts = PlanPartsAfterFirst(1500000, 5, 262144);
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0].end, 262144 + 247571);
    EXPECT_EQ(parts[1].start, parts[0].end);
    EXPECT_EQ(parts[1].end - parts[1].start, 247571);
    EXPECT_EQ(parts[4].end, 1500000);
    // 1 MiB over 2.
    parts = PlanPartsAfterFirst(1 << 20, 2, 262144);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].end, 262144 + 393216);
    EXPECT_EQ(parts[1].end, 1 << 20);
    // 300 KB: the rest is too small to share; one new connection takes it.
    parts = PlanPartsAfterFirst(300000, 5, 262144);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].end, 262144);
    EXPECT_EQ(parts[1].start, 262144);
    // The first request had it all.
    EXPECT_EQ(PlanPartsAfterFirst(200000, 5, 262144).size(), 1u);
    EXPECT_EQ(PlanPartsAfterFirst(262144, 5, 262144).size(), 1u);
    // An empty file has no part.
    EXPECT_TRUE(PlanPartsAfterFirst(0, 5, 262144).empty());
}

// Two held parts; the taker looks at the second one, whose holder has read
// its current reply at its rate for two seconds.
std::vector<FilePart> HeldPair(int64_t position, int64_t askedEnd, double rate,
                               int64_t lastByteNs) {
    std::vector<FilePart> parts = PlanParts(2000000, 2);
    parts[0].position = parts[0].end;  // done, at 10 MB/s
    parts[0].rate = 10e6;
    parts[1].held = true;
    parts[1].position = position;
    parts[1].askedEnd = askedEnd;
    parts[1].rate = rate;
    parts[1].lastByteNs = lastByteNs;
    parts[1].replyStartNs = lastByteNs - 2'000'000'000;
    parts[1].replyStartAt = position - static_cast<int64_t>(2 * rate);
    return parts;
}

// A connection at 1 MB/s whose next 4 MB come in one go from its socket
// buffer (a repaired loss, a thread that waited for a CPU) is not taken for
// one at gigabytes a second, which would have every other connection raced.
TEST(RateMeter, ABurstFromTheSocketBufferCountsOverItsWindow) {
    RateMeter meter;
    meter.ReplyBegan(0);
    int64_t now = 0;
    for (int i = 0; i < 20; ++i) meter.Add(50'000, now += 50'000'000);
    EXPECT_NEAR(meter.Rate(), 1e6, 1e5);
    for (int i = 0; i < 200; ++i) meter.Add(20'000, now += 5'000);
    meter.Add(50'000, now += 50'000'000);
    EXPECT_LT(meter.Rate(), 100e6);
    for (int i = 0; i < 20; ++i) meter.Add(50'000, now += 50'000'000);
    EXPECT_NEAR(meter.Rate(), 1e6, 1e5);
}

// Replies of 1 MiB at 80 MB/s, each 13 ms long and a 20 ms round trip after
// the last, after a first reply slow in TCP's slow start: the rate is the
// replies' own, not the first reply's, nor one that counts the round trips.
// (A rate stuck low has requests sent ahead too late, and every reply then
// waits a round trip.)
TEST(RateMeter, RepliesShorterThanAWindowAddUp) {
    RateMeter meter;
    int64_t now = 0;
    meter.ReplyBegan(now);
    for (int i = 0; i < 16; ++i) meter.Add(16'384, now += 4'400'000);
    EXPECT_LT(meter.Rate(), 5e6);
    for (int reply = 0; reply < 20; ++reply) {
        now += 20'000'000;
        meter.ReplyBegan(now);
        for (int i = 0; i < 64; ++i) meter.Add(16'384, now += 204'800);
    }
    EXPECT_NEAR(meter.Rate(), 80e6, 8e6);
}

TEST(PartSchedule, CutsWhereHolderAndTakerFinishTogether) {
    ScheduleView view;
    view.nowNs = 10'000'000'000;
    view.firstByteDelay = 0.01;
    // Same rate, nothing asked beyond 1.2 MB: the cut lies where both end
    // together, past the asked bytes.
    auto parts = HeldPair(1000000, 1200000, 10e6, view.nowNs);
    Taken taken = TakePart(parts, view);
    ASSERT_EQ(taken.part, 2);
    EXPECT_FALSE(taken.race);
    EXPECT_EQ(parts[1].end, parts[2].start);
    // (at - 1e6) / 10e6 = 0.01 + (2e6 - at) / 10e6
    EXPECT_NEAR(static_cast<double>(parts[2].start), 1550000, 2);
    // What the holder gets through before the taker's first byte could come
    // is not worth a cut.
    parts = HeldPair(1990000, 2000000, 10e6, view.nowNs);
    EXPECT_EQ(TakePart(parts, view).part, -1);
    // All asked for, a holder as fast as the others: the asked bytes are left alone.
    parts = HeldPair(1000000, 2000000, 10e6, view.nowNs);
    EXPECT_EQ(TakePart(parts, view).part, -1);
    // All asked for, a holder at 200 B/s: raced from the equal-finish point.
    parts = HeldPair(1000000, 2000000, 200, view.nowNs);
    taken = TakePart(parts, view);
    ASSERT_EQ(taken.part, 2);
    EXPECT_TRUE(taken.race);
    EXPECT_LT(parts[2].start, 1000100);
    // The same holder with a request sent ahead behind a reply that ends at
    // 1.5 MB: the bytes since that request went out hold only once the next
    // reply's head follows them, so the cut comes after that reply, or not
    // at all when little is left there.
    for (const auto& [aheadAfter, start] : {std::pair<int64_t, int64_t>{1500000, 1500001},
                                            std::pair<int64_t, int64_t>{1995000, -1}}) {
        parts = HeldPair(1000000, 2000000, 200, view.nowNs);
        parts[1].aheadAfter = aheadAfter;
        taken = TakePart(parts, view);
        EXPECT_EQ(taken.part, start < 0 ? -1 : 2) << aheadAfter;
        if (taken.part == 2) {
            EXPECT_EQ(parts[2].start, start);
        }
    }
    // A holder at 200 B/s with 8 KB left (less than a piece of its own): the
    // whole rest is raced rather than waited on for 40 s.
    parts = HeldPair(1991872, 2000000, 200, view.nowNs);
    taken = TakePart(parts, view);
    ASSERT_EQ(taken.part, 2);
    EXPECT_TRUE(taken.race);
    EXPECT_EQ(parts[2].start, 1991872);
    EXPECT_TRUE(parts[1].Complete());
    // The same rest at 1 MB/s ends before a taker would gain much.
    parts = HeldPair(1991872, 2000000, 1e6, view.nowNs);
    EXPECT_EQ(TakePart(parts, view).part, -1);
    // A connection fast over its earlier replies whose current one has
    // brought 100 bytes in a second and a half is raced from where it
    // stands, not left kilobytes at its old rate.
    parts = HeldPair(1000100, 2000000, 3e6, view.nowNs);
    parts[1].replyStartNs = view.nowNs - 1'500'000'000;
    parts[1].replyStartAt = 1000000;
    taken = TakePart(parts, view);
    ASSERT_EQ(taken.part, 2);
    EXPECT_TRUE(taken.race);
    EXPECT_LT(parts[2].start, 1000200);
    // The same reply 300 ms old: a working connection repairing a loss, or
    // losing its share of a full link for a moment, reads that slow as well;
    // it keeps what it has asked for.
    parts = HeldPair(1000100, 2000000, 3e6, view.nowNs);
    parts[1].replyStartNs = view.nowNs - 300'000'000;
    parts[1].replyStartAt = 1000000;
    EXPECT_EQ(TakePart(parts, view).part, -1);
    // Its reply only just begun: the connection's rate stands, and a holder
    // a third as fast as the others keeps what it has asked for.
    parts = HeldPair(1000100, 2000000, 3e6, view.nowNs);
    parts[1].replyStartNs = view.nowNs - 100'000'000;
    parts[1].replyStartAt = 1000000;
    EXPECT_EQ(TakePart(parts, view).part, -1);
    // Its reply brought its bytes, then fell silent for less than its
    // limit (a loss still being repaired): silence, not a slow reply.
    parts = HeldPair(1000100, 2000000, 3e6, view.nowNs - 400'000'000);
    parts[1].replyStartNs = view.nowNs - 500'000'000;
    parts[1].replyStartAt = 1000000;
    EXPECT_EQ(TakePart(parts, view).part, -1);
    // A silent holder gives up everything from its position.
    parts = HeldPair(1000000, 2000000, 10e6, view.nowNs - 2'000'000'000);
    taken = TakePart(parts, view);
    ASSERT_EQ(taken.part, 2);
    EXPECT_TRUE(taken.race);
    EXPECT_EQ(parts[2].start, 1000000);
    EXPECT_TRUE(parts[1].Complete());
    // ... but for the reply it reads behind a request sent ahead.
    parts = HeldPair(1000000, 2000000, 10e6, view.nowNs - 2'000'000'000);
    parts[1].aheadAfter = 1500000;
    ASSERT_EQ(TakePart(parts, view).part, 2);
    EXPECT_EQ(parts[2].start, 1500001);
    // A free part comes first.
    parts = HeldPair(1000000, 2000000, 200, view.nowNs);
    parts[1].held = false;
    EXPECT_EQ(TakePart(parts, view).part, 1);
}

// The silence a holder may keep comes from its own timings, and a range is
// raced once at most: a racer that meets the same slowness is left alone.
TEST(PartSchedule, RacesARangeOnceOnTheHoldersOwnSilence) {
    ScheduleView view;
    view.nowNs = 10'000'000'000;
    view.firstByteDelay = 0.001;
    view.silentAfter = 0.5;
    const int64_t lateHeader = view.nowNs - 1'500'000'000;  // asked 1.5 s ago
    struct Case {
        const char* what;
        int64_t silentAfterNs;  // the holder's own limit; 0: the view's
        bool raced;
        int taken;  // -1: nothing to take
    } cases[] = {
        {"a header 1.5 s late, the holder's limit 3 s: left alone", 3'000'000'000, false, -1},
        {"the same under the default half second: raced", 0, false, 2},
        {"raced once already: left alone however silent", 0, true, -1},
    };
    for (const Case& c : cases) {
        auto parts = HeldPair(1000000, 2000000, 0, lateHeader);
        parts[1].silentAfterNs = c.silentAfterNs;
        parts[1].raced = c.raced;
        const Taken taken = TakePart(parts, view);
        EXPECT_EQ(taken.part, c.taken) << c.what;
        if (taken.part < 0) continue;
        EXPECT_TRUE(taken.race) << c.what;
        // Both sides of the race are marked, and a second taker finds
        // nothing: the racer's piece is as late, but never raced in turn.
        EXPECT_TRUE(parts[1].raced && parts[2].raced) << c.what;
        parts[2].askedEnd = parts[2].end;
        parts[2].lastByteNs = lateHeader;
        EXPECT_EQ(TakePart(parts, view).part, -1) << c.what;
        // Once its bytes come, a racer ten times slower than the others is
        // still not raced again, but one that turns to a trickle is, rather
        // than waited on for minutes.
        parts[2].position += 1000;
        parts[2].lastByteNs = view.nowNs;
        parts[2].rate = 1e6;
        EXPECT_EQ(TakePart(parts, view).part, -1) << c.what;
        parts[2].rate = 200;
        parts[2].replyStartNs = view.nowNs - 500'000'000;  // too soon to tell
        EXPECT_EQ(TakePart(parts, view).part, -1) << c.what;
        parts[2].replyStartNs = view.nowNs - 1'500'000'000;
        EXPECT_EQ(TakePart(parts, view).part, 3) << c.what;
    }
    {
        // A holder that awaits its header 2.5 s, its limit 2 s from before
        // any late header: a taker that has just waited as long for its own
        // (its wait now 7.5 s) leaves it alone; silence in a body, after
        // the header, is judged by the holder's own limit.
        ScheduleView slow = view;
        slow.takerHeaderWaitNs = 7'500'000'000;
        auto parts = HeldPair(1000000, 2000000, 0, view.nowNs - 2'500'000'000);
        parts[1].silentAfterNs = 2'000'000'000;
        parts[1].awaitingHeader = true;
        EXPECT_EQ(TakePart(parts, slow).part, -1);
        parts[1].awaitingHeader = false;
        EXPECT_EQ(TakePart(parts, slow).part, 2);
    }
    // A reply that ends its connection anyway is still shared by cuts, as
    // often as the rates say.
    auto parts = HeldPair(1000000, 2000000, 10e6, view.nowNs);
    parts[1].holderCloses = true;
    ASSERT_EQ(TakePart(parts, view).part, 2);
    parts[2].rate = 10e6;
    parts[2].position = parts[2].start + 1000;
    parts[2].lastByteNs = view.nowNs;
    parts[2].holderCloses = true;
    EXPECT_FALSE(parts[1].raced || parts[2].raced);
    EXPECT_GE(TakePart(parts, view).part, 3);
}

// The number goes before the first dot of the file name, so a.tar.gz keeps both endings and
// a.b(1).c gains a new (1) after the a. Dots in directories do not count. Only one or two digits
// are taken as a counter: (100) is treated as part of the name and gets its own (1).
TEST(AutoRename, OneStep) {
    const std::string dir = "C:\\Program Files\\Tavelo\\";
    const std::pair<std::string, std::string> cases[] = {
        {dir + "Tavelo1月22最新.exe", dir + "Tavelo1月22最新(1).exe"},
        {dir + "Tavelo1月22最新(1).exe", dir + "Tavelo1月22最新(2).exe"},
        {dir + "a(9).tar.gz", dir + "a(10).tar.gz"},
        {dir + "a(98).exe", dir + "a(99).exe"},
        {dir + "a(100).exe", dir + "a(100)(1).exe"},
        {dir + "a.b(1).c", dir + "a(1).b(1).c"},
        {dir + "()", dir + "()(1)"},
        {dir + "noext", dir + "noext(1)"},
        {"/tmp/dir.d/file.bin", "/tmp/dir.d/file(1).bin"},
    };
    for (const auto& [from, to] : cases) EXPECT_EQ(RenamedOnce(from), to) << from;
    // The counter ends at 99; there is no result rather than a step to 100.
    EXPECT_FALSE(RenamedOnce(dir + "a(99).exe"));
    EXPECT_FALSE(RenamedOnce(std::string(254, 'x') + ".exe"));  // 261 bytes with "(1)"
    // 252 + 4 + 3 bytes make 259, which is still accepted.
    EXPECT_EQ(RenamedOnce(std::string(252, 'x') + ".exe")->size(), 259u);
}

TEST(AutoRename, TakesTheNextFreeNameUpToNinetyNine) {
    std::set<std::string> present = {"d\\f.exe", "d\\f(1).exe", "d\\f(2).exe"};
    // Captures the set by reference, so the names inserted further down are seen by the second
    // call.
    const auto exists = [&](const std::string& p) { return present.count(p) > 0; };
    EXPECT_EQ(FreeName("d\\f.exe", exists), "d\\f(3).exe");
    // Fills every remaining number, so the search has to give up instead of returning a name that
    // is taken.
    for (int i = 3; i <= 99; ++i) present.insert("d\\f(" + std::to_string(i) + ").exe");
    EXPECT_FALSE(FreeName("d\\f.exe", exists));
}

TEST(TaskDefaults, AsTheProgramStarts) {
    const DownloadRequest r;
    EXPECT_EQ(r.address, "");
    EXPECT_EQ(r.localPath, "");
    EXPECT_EQ(r.connections, 1);
    EXPECT_EQ(r.speedLimit, 0);
    EXPECT_EQ(r.connectTimeoutMs, 20000);
    EXPECT_EQ(r.sendTimeoutMs, 20000);
    EXPECT_EQ(r.receiveTimeoutMs, 20000);
    EXPECT_EQ(r.stopWaitMs, 1000);
    EXPECT_EQ(r.receiveBlock, 20480);
    EXPECT_EQ(r.proxy, "");
    EXPECT_EQ(r.referer, "");
    EXPECT_EQ(r.maxTries, 1000);  // the first attempt and 999 more
    EXPECT_EQ(r.retryWaitMs, 5000);
}

// The digest is compared as text, so it has to be 64 hex digits in lower case.
TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
