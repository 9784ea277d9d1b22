/*
 * Starts the loopback server and fills it with default replies before each test, leaving the
 * program itself to StartProgram so that a test can replace a reply first.
 */
#include "loopback_program_test.h"

void LoopbackProgramTest::SetUp() {
    ASSERT_TRUE(server_.Start(kLoopbackPort)) << "port " << kLoopbackPort << " is taken";
    // The program's own version: no update prompt unless a test asks for one.
    server_.Serve("/gx.txt", {200, "1.9"});
    server_.Serve("/zaixian.txt", {200, kCategoryFile});
    server_.Serve("/zaixian1.txt", {200, kEntryFile});
    server_.Serve("/liebiao.txt", {200, kLinkFile});
    server_.Serve("/index1.php", {200, "<html><body>player</body></html>", "text/html"});
}

void LoopbackProgramTest::TearDown() {
    // The program ends before the server it talks to.
    program_.Process().Kill();
    server_.Stop();
}

void LoopbackProgramTest::StartProgram(const std::vector<std::wstring>& extraEnvironment) {
    ASSERT_TRUE(program_.Start(WinePath(TAVELO_E2E_EXE_UNIX_PATH), extraEnvironment));
}

int LoopbackProgramTest::PlayerPageRequests() const {
    int n = 0;
    // Searching from position 0 matches only the line's start, so a query after the path counts
    // too.
    for (const std::string& line : server_.RequestLines())
        if (line.rfind("GET /index1.php", 0) == 0) ++n;
    return n;
}
