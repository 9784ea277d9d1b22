// The fetch against the shared loopback server, in-process under Wine.
#include "../support/log_capture.h"
#include "net/remote_text_win32.h"
#include "net/remote_text_hooks_win32.h"
#include "../support/loopback_port_win32.h"

#include <gtest/gtest.h>
#include <winsock2.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tavelo;

namespace {

using namespace std::string_literals;

// Binary mode keeps CR LF as it is. A file that cannot be opened reads as the empty string,
// without an error.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary stream closes at the end of the statement, so the file is complete before a fetch
// asks for it.
void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ServerFile(const std::string& name) {
    return TAVELO_SERVER_ROOT "/"s + name;
}

// The first part of the path selects how the server behaves, the second the file. The port is read
// once, at the first call, so the server must have written its port file by then.
std::string ServerAddress(const std::string& mode, const std::string& name) {
    static const std::string port = [] {
        std::string text = ReadWholeFile(TAVELO_SERVER_PORT_FILE);
        return text.substr(0, text.find_first_of("\r\n "));
    }();
    return "http://127.0.0.1:" + port + "/" + mode + "/" + name;
}

// The logged request (request line and headers) whose request line names path.
std::string LoggedRequest(const std::string& path) {
    // The first match wins and the log may hold earlier requests, so a test that looks at its
    // request asks for a file no other test here uses. The space after path makes the match exact:
    // a request that went on with "#" would not be found.
    const std::string log = ReadWholeFile(TAVELO_SERVER_LOG);
    const std::size_t line = log.find("GET " + path + " ");
    if (line == std::string::npos) return {};
    std::size_t end = log.find("\n\n", line);
    const std::size_t crlfEnd = log.find("\r\n\r\n", line);
    // npos is the largest value, so the smaller of the two ends is right even when only one kind
    // of empty line occurs.
    if (crlfEnd < end) end = crlfEnd;
    return log.substr(line, end == std::string::npos ? std::string::npos : end - line);
}

// Bytes 1 to 255 over and over, so that no zero cuts the text.
std::string PatternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    // The values repeat every 255 bytes, which does not divide 1024, so a lost or doubled kilobyte
    // shifts the pattern and shows in a comparison.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + i % 255);
    return bytes;
}

class RemoteTextTest : public testing::Test {
  protected:
    // A stalling mode leaves the server's host alone for a while.
    void TearDown() override { ForgetSilentHosts(); }
    // Runs once for each suite built on this fixture, and so again for RemoteTextModeTest; writing
    // the files a second time leaves them the same.
    static void SetUpTestSuite() {
        // The call fails when the directory is already there, which does no harm, so its result is
        // not looked at.
        CreateDirectoryA(TAVELO_SERVER_ROOT, nullptr);
        WriteWholeFile(ServerFile("net_version.txt"), "1.9\r\n");
        WriteWholeFile(ServerFile("net_zero.txt"), "abcde\0fghij"s);
        WriteWholeFile(ServerFile("net_catalogue.txt"), "\xB5\xE7\xD3\xB0\r\n\xB6\xAF\xC2\xFE\r\n");
        WriteWholeFile(ServerFile("net_hash.txt"), "hash\r\n");
        WriteWholeFile(ServerFile("net_headers.txt"), "headers\r\n");
        // At 204800 bytes this is twice the largest read size, 102400, that the ReadSizeFor cases
        // expect.
        WriteWholeFile(ServerFile("net_big.bin"), PatternBytes(200 * 1024));
        WriteWholeFile(ServerFile("net_unsized.bin"), PatternBytes(50 * 1024 + 7));
    }
};

struct ModeCase {
    const char* mode;
    const char* file;
    bool givesFile;  // else the empty text
};

// The index keeps the names unique, as "normal" occurs more than once. The file name is left out
// because GoogleTest does not accept its dot in a test name.
std::string ModeCaseName(const testing::TestParamInfo<ModeCase>& c) {
    return std::string(c.param.mode) + "_" + std::to_string(c.index);
}

class RemoteTextModeTest : public RemoteTextTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(RemoteTextModeTest, GivesTheFileOnlyForASuccessfulReply) {
    const ModeCase& c = GetParam();
    // A row that gives no file expects the empty text, whatever the server sent as the body of its
    // error page.
    const std::string expected = c.givesFile ? ReadWholeFile(ServerFile(c.file)) : "";
    EXPECT_EQ(FetchRemoteText(ServerAddress(c.mode, c.file)), expected);
}

INSTANTIATE_TEST_SUITE_P(Replies, RemoteTextModeTest,
                         testing::Values(ModeCase{"normal", "net_version.txt", true},
                                         ModeCase{"normal", "net_catalogue.txt", true},
                                         ModeCase{"noranges", "net_version.txt", true},
                                         ModeCase{"redirect", "net_version.txt", true},
                                         ModeCase{"slow", "net_version.txt", true},
                                         // Error pages are not the resource.
                                         ModeCase{"notfound", "net_version.txt", false},
                                         ModeCase{"error502", "net_version.txt", false},
                                         ModeCase{"redirectloop", "net_version.txt", false},
                                         ModeCase{"normal", "net_missing.txt", false}),
                         ModeCaseName);

// The log says what each fetch got, and why an error page gave nothing.
TEST_F(RemoteTextTest, TheLogSaysWhatEachFetchGot) {
    LogCapture log("fetch");
    ASSERT_TRUE(log.Ok());
    FetchRemoteText(ServerAddress("error502", "net_version.txt"));
    FetchRemoteText(ServerAddress("normal", "net_version.txt") + "#fragment");
    const auto lines = log.LinesWith("fetch: GET http://127.0.0.1:");
    // Stops the test here on a wrong count, since both lines are indexed below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("net_version.txt: status 502, 0 bytes"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" ms, status 502")) << lines[0];
    // The 5 bytes are "1.9" with its CR LF.
    EXPECT_NE(lines[1].find("net_version.txt: status 200, 5 bytes"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[1].find("fragment"), std::string::npos) << lines[1];
}

TEST_F(RemoteTextTest, KeepsTheLineBreakOfAVersionFile) {
    EXPECT_EQ(FetchRemoteText(ServerAddress("normal", "net_version.txt")), "1.9\r\n");
}

TEST_F(RemoteTextTest, CutsTheTextAtTheFirstZeroByte) {
    // The two calls show where the cut is made: HttpGetBytes hands on all 11 bytes, and only
    // FetchRemoteText ends at the zero.
    EXPECT_EQ(HttpGetBytes(ServerAddress("normal", "net_zero.txt")), "abcde\0fghij"s);
    EXPECT_EQ(FetchRemoteText(ServerAddress("normal", "net_zero.txt")), "abcde");
}

TEST_F(RemoteTextTest, ReadsLargeAndUnsizedBodiesWhole) {
    for (const auto& [mode, file] :
         std::vector<std::pair<std::string, std::string>>{{"normal", "net_big.bin"},
                                                          {"nolength", "net_big.bin"},
                                                          {"nolength", "net_unsized.bin"}}) {
        const std::string body = HttpGetBytes(ServerAddress(mode, file));
        // Compared inside EXPECT_TRUE so that a failure prints the size of the body and not its
        // 200 KB of bytes.
        EXPECT_TRUE(body == ReadWholeFile(ServerFile(file)))
            << mode << "/" << file << ": " << body.size() << " bytes";
    }
}

TEST_F(RemoteTextTest, KeepsWhatCameBeforeABrokenTransfer) {
    const std::string whole = ReadWholeFile(ServerFile("net_big.bin"));
    const std::string body = HttpGetBytes(ServerAddress("cut", "net_big.bin"));
    // Shows that the transfer really was cut; the next line then asks for the exact beginning of
    // the file, with no filler or error text after it.
    EXPECT_LT(body.size(), whole.size());
    EXPECT_EQ(body, whole.substr(0, body.size()));
}

TEST_F(RemoteTextTest, UnusableAddressesGiveTheEmptyText) {
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/gx.txt";
    // The list mixes a string variable with literals, so each literal needs the s suffix to give
    // all elements one type. Only the first address is well formed; it fails at the connection,
    // the others for lack of a scheme or a host.
    for (const std::string& address :
         {closed, ""s, "#"s, "http://"s, "http:///gx.txt"s, "gx.txt"s, "no address at all"s}) {
        EXPECT_EQ(FetchRemoteText(address), "") << address;
    }
}

TEST_F(RemoteTextTest, SendsNothingFromTheHashOn) {
    EXPECT_EQ(FetchRemoteText(ServerAddress("normal", "net_hash.txt") + "#!u=secret#more"),
              "hash\r\n");
    const std::string request = LoggedRequest("/normal/net_hash.txt");
    // An empty request would let both searches below succeed without having looked at anything.
    ASSERT_NE(request, "");
    EXPECT_EQ(request.find("secret"), std::string::npos) << request;
    EXPECT_EQ(request.find('#'), std::string::npos) << request;
}

TEST_F(RemoteTextTest, AsksWithHttp10TheUserAgentAndAcceptAll) {
    ASSERT_EQ(FetchRemoteText(ServerAddress("normal", "net_headers.txt")), "headers\r\n");
    std::istringstream request(LoggedRequest("/normal/net_headers.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(request, line);) {
        // getline splits at LF and leaves the CR, which has to go before whole lines are compared.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "GET /normal/net_headers.txt HTTP/1.0");
    // Compares whole lines, so a header with anything added to its value does not count as found.
    const auto has = [&lines](const std::string& header) {
        return std::find(lines.begin(), lines.end(), header) != lines.end();
    };
    EXPECT_TRUE(has("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"));
    EXPECT_TRUE(has("Accept: */*"));
}

TEST_F(RemoteTextTest, ASilentHostEndsAfterTheReceiveTimeout) {
    // Only an upper bound in milliseconds is checked, so a shorter receive timeout passes as well.
    // The host and port are those of the other tests, which is why the fixture forgets silent
    // hosts after each one.
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(FetchRemoteText(ServerAddress("stall", "net_version.txt")), "");
    EXPECT_LT(GetTickCount64() - start, 30000u);
}

TEST_F(RemoteTextTest, OpensTheClientOnceAndKeepsIt) {
    FetchRemoteText(ServerAddress("normal", "net_version.txt"));
    // Taken after a fetch, so that a client is open whichever tests ran before.
    const HINTERNET first = HttpClientHandle();
    ASSERT_NE(first, nullptr);
    FetchRemoteText(ServerAddress("notfound", "net_version.txt"));
    FetchRemoteText(ServerAddress("normal", "net_version.txt"));
    // A reply of "not found" in between must not cost the client either.
    EXPECT_EQ(HttpClientHandle(), first);
    CloseHttpClient();
    EXPECT_EQ(HttpClientHandle(), nullptr);
    // Closing is not final: the next fetch has to open a client again by itself.
    EXPECT_EQ(FetchRemoteText(ServerAddress("normal", "net_version.txt")), "1.9\r\n");
}

}  // namespace
