// Hosts that do not answer, or answer a byte at a time, against a loopback
// server in this process: a silent host costs one time-out, a trickle ends,
// and a reply that keeps delivering is read whole.
#include <windows.h>
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>

#include "../support/loopback_port_win32.h"
#include "../support/loopback_server_win32.h"
#include "net/remote_text_hooks_win32.h"
#include "../support/log_capture.h"
#include "net/remote_text_win32.h"

using namespace tavelo;

namespace {

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

class SlowHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ForgetSilentHosts();
        port_ = UnusedLoopbackPort();
        ASSERT_TRUE(server_.Start(port_));
    }
    void TearDown() override {
        server_.Stop();
        SetTransferLimits(TransferLimits{});
        ForgetSilentHosts();
    }
    std::string Address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The limits scaled down tenfold in time and in bytes.
    static void QuickLimits() {
        SetTransferLimits(TransferLimits{3000, uint64_t{10} * 1024, 3000});
    }

    uint16_t port_ = 0;
    LoopbackServer server_;
};

TEST_F(SlowHostTest, ASilentHostCostsOneTimeOutThenGivesNothingAtOnce) {
    CannedReply silent;
    silent.silent = true;
    server_.Serve("/gx.txt", silent);
    server_.Serve("/zaixian.txt", {200, "A\r\n"});
    LogCapture log("silent-host");
    EXPECT_EQ(FetchRemoteText(Address("/gx.txt")), "");
    // The next fetches from that host do not ask it at all, and the log says why.
    EXPECT_EQ(FetchRemoteText(Address("/zaixian.txt")), "");
    EXPECT_EQ(log.LinesWith("/gx.txt: status 0, 0 bytes").size(), 1u);
    EXPECT_EQ(log.LinesWith("host marked silent").size(), 1u);
    EXPECT_EQ(
        log.LinesWith("/zaixian.txt: status 0, 0 bytes, 0 ms, host silent a moment ago").size(),
        1u);
    EXPECT_EQ(FetchRemoteText(Address("/zaixian.txt#x")), "");
    EXPECT_TRUE(server_.SawRequestFor("/gx.txt"));
    EXPECT_FALSE(server_.SawRequestFor("/zaixian.txt"));
    // Once the quiet time is over it is asked again.
    ForgetSilentHosts();
    EXPECT_EQ(FetchRemoteText(Address("/zaixian.txt")), "A\r\n");
}

// An answer that comes late, past the connect time-out, error page or not,
// says the host is there: the next fetch asks it.
TEST_F(SlowHostTest, ALateAnswerLeavesTheHostAsked) {
    struct Case {
        int status;
        const char* expected;
    };
    for (const Case& c : {Case{404, ""}, Case{200, "1.9"}}) {
        CannedReply late{c.status, c.status == 200 ? "1.9" : "<html>404</html>"};
        late.answerDelayMs = 6000;
        server_.Serve("/gx.txt", late);
        server_.Serve("/zaixian.txt", {200, "A\r\n"});
        LogCapture log("late-answer");
        EXPECT_EQ(FetchRemoteText(Address("/gx.txt")), c.expected) << c.status;
        const auto lines = log.LinesWith("fetch: GET");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("status " + std::to_string(c.status)), std::string::npos)
            << lines[0];
        EXPECT_EQ(lines[0].find("silent"), std::string::npos) << lines[0];
        EXPECT_EQ(FetchRemoteText(Address("/zaixian.txt")), "A\r\n") << c.status;
    }
}

TEST_F(SlowHostTest, RefusingAndHealthyHostsAreAskedEveryTime) {
    const uint16_t closed = UnusedLoopbackPort();
    const std::string refusing = "http://127.0.0.1:" + std::to_string(closed) + "/gx.txt";
    EXPECT_EQ(FetchRemoteText(refusing), "");
    LoopbackServer late;
    ASSERT_TRUE(late.Start(closed));
    late.Serve("/gx.txt", {200, "1.9"});
    EXPECT_EQ(FetchRemoteText(refusing), "1.9");
    server_.Serve("/missing.txt", {404, "<html>404</html>", "text/html"});
    EXPECT_EQ(FetchRemoteText(Address("/missing.txt")), "");
    server_.Serve("/gx.txt", {200, "2.0"});
    EXPECT_EQ(FetchRemoteText(Address("/gx.txt")), "2.0");
    late.Stop();
}

TEST_F(SlowHostTest, ATricklingBodyEndsWithWhatCame) {
    QuickLimits();
    CannedReply trickle{200, Pattern(5000)};
    trickle.pieceBytes = 1;
    trickle.pieceIntervalMs = 50;
    server_.Serve("/liebiao.txt", trickle);
    const std::string body = HttpGetBytes(Address("/liebiao.txt"));
    EXPECT_FALSE(body.empty());
    EXPECT_LT(body.size(), 5000u);
    EXPECT_EQ(body, Pattern(5000).substr(0, body.size()));
    // And the host is left alone for a while, like a silent one.
    server_.Serve("/gx.txt", {200, "1.9"});
    EXPECT_EQ(FetchRemoteText(Address("/gx.txt")), "");
}

// A reply that comes at wire speed and then trickles: the fast part is read
// in whole pieces, so the deadline may cut one piece short, no more.
TEST_F(SlowHostTest, AFastReplyThatTurnsToATrickleKeepsAllButAPiece) {
    QuickLimits();
    constexpr size_t kFast = 350 * 1024, kPiece = 102400;
    CannedReply turning{200, Pattern(kFast + 5000)};
    turning.leadBytes = kFast;
    turning.pieceBytes = 1;
    turning.pieceIntervalMs = 50;
    server_.Serve("/liebiao.txt", turning);
    const std::string body = HttpGetBytes(Address("/liebiao.txt"));
    EXPECT_GE(body.size(), kFast - kPiece);
    EXPECT_LT(body.size(), kFast + 5000);
    EXPECT_EQ(body, Pattern(kFast + 5000).substr(0, body.size()));
}

TEST_F(SlowHostTest, ATricklingHeadEndsToo) {
    QuickLimits();
    CannedReply trickle{200, "1.9"};
    trickle.pieceBytes = 1;
    trickle.pieceIntervalMs = 200;
    trickle.paceHead = true;
    server_.Serve("/gx.txt", trickle);
    EXPECT_EQ(FetchRemoteText(Address("/gx.txt")), "");
}

TEST_F(SlowHostTest, AReplyThatKeepsDeliveringIsReadWhole) {
    QuickLimits();
    // 20 KB every 400 ms, for twice the first time.
    CannedReply steady{200, Pattern(300 * 1024)};
    steady.pieceBytes = 20 * 1024;
    steady.pieceIntervalMs = 400;
    server_.Serve("/liebiao.txt", steady);
    const std::string body = HttpGetBytes(Address("/liebiao.txt"));
    EXPECT_EQ(body.size(), 300u * 1024);
    EXPECT_TRUE(body == Pattern(300 * 1024));
}

// With the program's own limits: a byte a second ends after about 30 s.
TEST_F(SlowHostTest, AByteASecondEndsWithTheProgramsLimits) {
    CannedReply trickle{200, Pattern(600)};
    trickle.pieceBytes = 1;
    trickle.pieceIntervalMs = 1000;
    server_.Serve("/liebiao.txt", trickle);
    const ULONGLONG start = GetTickCount64();
    const std::string body = HttpGetBytes(Address("/liebiao.txt"));
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_FALSE(body.empty());
    EXPECT_LT(body.size(), 600u);
    EXPECT_EQ(body, Pattern(600).substr(0, body.size()));
    // 600 bytes would take ten minutes.
    EXPECT_LT(took, 60000u);
}

}  // namespace
