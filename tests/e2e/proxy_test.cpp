// The program with a configured proxy (under Wine the http_proxy variable),
// given to the program alone: a logging proxy on 127.0.0.1 (the proxy
// fixture) carries the version check, the catalogue fetches and the refresh;
// the update download goes straight to the service; a proxy that refuses
// leaves every text empty, with no way around it.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/loopback_port_win32.h"
#include "catalogue_refresh.h"
#include "control_finder.h"
#include "loopback_program_test.h"
#include "polling.h"
#include "user_input.h"

namespace {

constexpr const char* kFetchedFiles[] = {"/gx.txt", "/zaixian.txt", "/zaixian1.txt",
                                         "/liebiao.txt"};
constexpr const char* kCatalogueFiles[] = {"/zaixian.txt", "/zaixian1.txt", "/liebiao.txt"};

// The port the proxy fixture took, from the file it wrote.
uint16_t ProxyPort() {
    std::ifstream in(WinePath(TAVELO_PROXY_PORT_FILE).c_str());
    unsigned port = 0;
    in >> port;
    return static_cast<uint16_t>(port);
}

std::wstring ProxyVariable(uint16_t port) {
    return L"http_proxy=http://127.0.0.1:" + std::to_wstring(port);
}

std::string ProxyLog() {
    std::ifstream in(WinePath(TAVELO_PROXY_LOG).c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The absolute-URI request line the proxy logs for a path of the service.
std::string ProxiedRequestLine(const std::string& path) {
    return "GET http://" + std::string(kLoopbackHost) + path + " HTTP/1.0";
}

// How many requests for path came through the proxy (its Via header), and how
// many came straight.
struct Arrivals {
    int proxied = 0, straight = 0;
};

Arrivals ArrivalsOf(const LoopbackServer& server, const std::string& path) {
    Arrivals a;
    for (const std::string& head : server.RequestHeadsFor(path))
        ++(head.find("tavelo-test-proxy") != std::string::npos ? a.proxied : a.straight);
    return a;
}

class ProxyTest : public LoopbackProgramTest {
  protected:
    void SetUp() override {
        LoopbackProgramTest::SetUp();
        logBefore_ = ProxyLog();
        ASSERT_NE(logBefore_.find("tinyproxy"), std::string::npos)
            << "no proxy log at " << TAVELO_PROXY_LOG << ": the proxy fixture is not running";
        ASSERT_NE(ProxyPort(), 0) << "no port in " << TAVELO_PROXY_PORT_FILE;
    }
    // Requests for path that the proxy logged since the test began.
    int ProxiedSinceStart(const std::string& path) const {
        return Occurrences(ProxyLog().substr(logBefore_.size()), ProxiedRequestLine(path));
    }

    std::string logBefore_;
};

TEST_F(ProxyTest, FetchesGoThroughTheConfiguredProxyAndTheUpdateDownloadStraight) {
    server_.Serve("/gx.txt", {200, "2.0"});
    // No new program to be had: the download's request is all this test needs.
    StartProgram({ProxyVariable(ProxyPort())});
    for (const char* path : kFetchedFiles) {
        EXPECT_EQ(ProxiedSinceStart(path), 1) << path;
        const Arrivals a = ArrivalsOf(server_, path);
        EXPECT_EQ(a.proxied, 1) << path;
        EXPECT_EQ(a.straight, 0) << path;
    }
    EXPECT_EQ(program_.Tree().Items().size(), 6u);
    HWND prompt = program_.MainControl(main_window::kUpdatePrompt);
    ASSERT_TRUE(WaitUntil([&] { return prompt && IsWindowVisible(prompt); }))
        << "no update prompt for version 2.0";

    EXPECT_EQ(RefreshAndAnswer(program_), L"刷新完成");
    for (const char* path : kCatalogueFiles) {
        EXPECT_EQ(ProxiedSinceStart(path), 2) << path;
        EXPECT_EQ(ArrivalsOf(server_, path).straight, 0) << path;
    }
    EXPECT_EQ(program_.Tree().Items().size(), 6u);

    HWND yes = FindChildAt(prompt, main_window::kPromptYes);
    ASSERT_TRUE(ControlFound(yes, "the button 是"));
    ClickAt(CentreOf(yes));
    HWND failed = program_.WaitForTopLevel(L"提示", 20000);
    ASSERT_NE(failed, nullptr) << "no message about the failed download";
    PostMessageW(failed, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const Arrivals download = ArrivalsOf(server_, "/Tavelo.exe");
    EXPECT_GE(download.straight, 1);
    EXPECT_EQ(download.proxied, 0);
    EXPECT_EQ(ProxiedSinceStart("/Tavelo.exe"), 0);
}

TEST_F(ProxyTest, AProxyThatRefusesGivesTheEmptyTexts) {
    server_.Serve("/gx.txt", {200, "2.0"});
    StartProgram({ProxyVariable(UnusedLoopbackPort())});
    EXPECT_TRUE(program_.Tree().Items().empty());
    EXPECT_FALSE(IsWindowVisible(program_.MainControl(main_window::kUpdatePrompt)));
    // ListWindow active first: with the tree empty, a press on the refresh
    // button that also activates ListWindow is lost now and then (3 of 8).
    ClickAt(CentreOf(program_.ListControl(list_window::kTree)));
    EXPECT_EQ(RefreshAndAnswer(program_), L"刷新完成");
    EXPECT_TRUE(program_.Tree().Items().empty());
    // Nothing went around the proxy to the service.
    for (const char* path : kFetchedFiles) EXPECT_FALSE(server_.SawRequestFor(path)) << path;
}

}  // namespace
