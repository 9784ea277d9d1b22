// The engine's pure rules: address split, request lines, reply header, part
// planning, renaming and the task defaults.
#include <gtest/gtest.h>

#include <set>

#include "sha256.h"
#include "update/download/address_split.h"
#include "update/download/auto_rename.h"
#include "update/download/http_request.h"
#include "update/download/part_plan.h"
#include "update/download/task_settings.h"

namespace {

struct SplitCase {
    const char* address;
    bool accepted;
    Protocol protocol;
    const char* hostPart;
    const char* hostName;
    int port;
    const char* path;
};

TEST(AddressSplit, Table) {
    const SplitCase cases[] = {
        {"http://127.0.0.1/Tavelo.exe", true, Protocol::kHttp, "127.0.0.1", "127.0.0.1", 80,
         "/Tavelo.exe"},
        {"HTTP://Host:8080/a/b?c=d#e", true, Protocol::kHttp, "Host:8080", "Host", 8080,
         "/a/b?c=d#e"},
        {"ftp://files.example/pub/x.zip", true, Protocol::kFtp, "files.example", "files.example",
         21, "/pub/x.zip"},
        {"Mms://media.example/live", true, Protocol::kMms, "media.example", "media.example", 1755,
         "/live"},
        {"rtsp://cam:8554/", true, Protocol::kRtsp, "cam:8554", "cam", 8554, "/"},
        {"https://secure.example/x", false},
        {"http://no-slash-after-host", false},
        {"http:///only/a/path", false},
        {"http://h:abc/x", false},
        {"http://h:70000/x", false},
        {"gopher://h/x", false},
        {"127.0.0.1/Tavelo.exe", false},
        {"", false},
    };
    for (const SplitCase& c : cases) {
        const auto parts = SplitAddress(c.address);
        ASSERT_EQ(parts.has_value(), c.accepted) << c.address;
        if (!parts) continue;
        EXPECT_EQ(parts->protocol, c.protocol) << c.address;
        EXPECT_EQ(parts->hostPart, c.hostPart) << c.address;
        EXPECT_EQ(parts->hostName, c.hostName) << c.address;
        EXPECT_EQ(parts->port, c.port) << c.address;
        EXPECT_EQ(parts->path, c.path) << c.address;
    }
}

constexpr const char* kAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n";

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
        {{"http://host/a/b.bin", "host", "ignored", 4096, true},
         "GET http://host/a/b.bin HTTP/1.1\r\nHost: host\r\n" + agent +
             "Proxy-Connection: Keep-Alive\r\n\r\n\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildRequest(c.lines), c.expected);
}

TEST(RequestLines, DefaultRefererIsAddressUpToLastSlash) {
    EXPECT_EQ(DefaultReferer("http://127.0.0.1:8765/Tavelo.exe"), "http://127.0.0.1:8765");
    EXPECT_EQ(DefaultReferer("http://h/a/b/c.bin?x=1"), "http://h/a/b");
}

TEST(ReplyHeader, FieldsAndEnd) {
    const std::string header =
        "HTTP/1.1 206 Partial Content\r\ncontent-length: 800\r\nContent-Range: bytes 200-999/1000"
        "\r\nLocation:  /x \r\n\r\n";
    EXPECT_EQ(ReplyHeaderLength(header + "body"), header.size());
    EXPECT_EQ(ReplyHeaderLength("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n"), 0u);
    const auto reply = ParseReplyHeader(header);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 206);
    EXPECT_EQ(reply->contentLength, 800);
    EXPECT_EQ(reply->rangeStart, 200);
    EXPECT_EQ(reply->location, "/x");
    EXPECT_FALSE(ParseReplyHeader("SSH-2.0-OpenSSH\r\n\r\n"));
    EXPECT_FALSE(ParseReplyHeader("HTTP/1.1 200 OK\r\n\r\n")->contentLength);
}

struct PlanCase {
    int64_t total;
    int connections;
    std::vector<std::pair<int64_t, int64_t>> parts;
};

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
        ASSERT_EQ(parts.size(), c.parts.size()) << c.total;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].start, c.parts[i].first);
            EXPECT_EQ(parts[i].end, c.parts[i].second);
            EXPECT_EQ(parts[i].position, c.parts[i].first);
        }
    }
}

TEST(PartPlan, IdleConnectionHalvesTheLargestRemainder) {
    std::vector<FilePart> parts = PlanParts(200000, 2);  // 0-100000, 100000-200000
    parts[0].position = 60000;                           // 40000 left: too small
    parts[1].position = 110000;                          // 90000 left
    parts[0].held = parts[1].held = true;
    EXPECT_EQ(FirstFreePart(parts), -1);
    const int added = SplitLargestPart(parts);
    ASSERT_EQ(added, 2);
    EXPECT_EQ(parts[1].end, 155000);
    EXPECT_EQ(parts[2].start, 155000);
    EXPECT_EQ(parts[2].end, 200000);
    EXPECT_FALSE(parts[2].held);
    EXPECT_EQ(FirstFreePart(parts), 2);

    std::vector<FilePart> small = PlanParts(200000, 2);
    small[0].position = small[0].end;
    small[1].position = 200000 - 40959;
    EXPECT_EQ(SplitLargestPart(small), -1);
    small[1].position = 200000 - 40960;
    EXPECT_EQ(SplitLargestPart(small), 2);
}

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
    EXPECT_FALSE(RenamedOnce(dir + "a(99).exe"));
    EXPECT_FALSE(RenamedOnce(std::string(254, 'x') + ".exe"));  // 261 bytes with "(1)"
    EXPECT_EQ(RenamedOnce(std::string(252, 'x') + ".exe")->size(), 259u);
}

TEST(AutoRename, TakesTheNextFreeNameUpToNinetyNine) {
    std::set<std::string> present = {"d\\f.exe", "d\\f(1).exe", "d\\f(2).exe"};
    const auto exists = [&](const std::string& p) { return present.count(p) > 0; };
    EXPECT_EQ(FreeName("d\\f.exe", exists), "d\\f(3).exe");
    for (int i = 3; i <= 99; ++i) present.insert("d\\f(" + std::to_string(i) + ").exe");
    EXPECT_FALSE(FreeName("d\\f.exe", exists));
}

TEST(TaskDefaults, AsTheProgramStarts) {
    TaskSettings settings;
    settings.address = "left over";
    SetTaskDefaults(settings);
    const TaskParam p = settings.View();
    EXPECT_EQ(p.mode, 1);
    EXPECT_STREQ(p.address, "");
    EXPECT_STREQ(p.localPath, "");
    EXPECT_STREQ(p.userName, "anonymous");
    EXPECT_EQ(std::string(p.password).size(), 17u);
    EXPECT_NE(std::string(p.password).find('@'), std::string::npos);
    EXPECT_EQ(p.connections, 1);
    EXPECT_EQ(p.speedLimit, 0);
    EXPECT_EQ(p.connectTimeout, 20000);
    EXPECT_EQ(p.sendTimeout, 20000);
    EXPECT_EQ(p.receiveTimeout, 20000);
    EXPECT_EQ(p.stopWait, 1000);
    EXPECT_EQ(p.receiveBlock, 20480);
    EXPECT_EQ(p.sendBlock, 1024);
    EXPECT_EQ(p.logCallback, nullptr);
    EXPECT_EQ(p.eventCallback, nullptr);
    EXPECT_STREQ(p.ftpUploadName, "");
    EXPECT_EQ(p.ftpTransferType, 1);
    EXPECT_STREQ(p.binaryExtensions, ".exe|.rar|.zip|.gif|.jpg|.mp3|.rm");
    EXPECT_STREQ(p.proxy, "");
    EXPECT_STREQ(p.referer, "");
}

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
