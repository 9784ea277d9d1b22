// The update road inside the program: the prompt's buttons, the modal update
// window, the progress bar and a failed download.
#include <windows.h>

#include "../support/log_capture.h"
#include "../support/loopback_server_win32.h"
#include "../support/message_box_answerer_win32.h"
#include "program_fixture_win32.h"
#include "base/encoding_win32.h"
#include "update/progress_position.h"
#include "update/update_texts.h"

using namespace tavelo;
using namespace forms;

namespace {

TEST_F(ProgramTest, UpdatePromptFollowsTheServedVersion) {
    StartService();
    struct Case {
        CannedReply reply;
        bool prompt;
    } cases[] = {
        {{200, "2.0"}, true},
        {{200, "1.91"}, true},
        {{200, "1.9\r\n"}, true},
        {{200, "1.9"}, false},
        {{200, "1.10"}, false},
        {{200, "0.9"}, false},
        {{200, ""}, false},
        // An error page is no version text.
        {{404, "<html>404</html>", "text/html"}, false},
        {{502, "<html>bad gateway</html>", "text/html"}, false},
    };
    for (const Case& c : cases) {
        server.Serve("/gx.txt", c.reply);
        // A fresh start: the prompt shown by the case before is in the stored definition.
        ASSERT_TRUE(PrepareProgram(ProgramHandlers(), kTestServiceHost));
        ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
        EXPECT_EQ(GetVisible(MainWindow::图片框3), c.prompt)
            << c.reply.status << " " << c.reply.body;
        EXPECT_EQ(GetText(MainWindow::编辑框4), c.reply.status == 200 ? c.reply.body : "");
        CloseProgramWindows();
    }
}

TEST_F(ProgramTest, NoHidesThePrompt) {
    StartService();
    server.Serve("/gx.txt", {200, "2.0"});
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    ASSERT_TRUE(GetVisible(MainWindow::图片框3));
    EXPECT_TRUE(GetVisible(MainWindow::按钮1));
    PostMessageW(WindowHandle(MainWindow::按钮2), BM_CLICK, 0, 0);
    PumpFor(50);
    EXPECT_FALSE(GetVisible(MainWindow::图片框3));
    EXPECT_FALSE(IsWindowVisible(WindowHandle(MainWindow::按钮1)));
    EXPECT_FALSE(IsLoaded(UpdateWindow::Self));
}

TEST_F(ProgramTest, ProgressBarStopsAtItsEnd) {
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    ASSERT_TRUE(LoadWindow(UpdateWindow::Self, false));
    struct Case {
        int64_t done;
        int64_t size;
        int shown;
    } cases[] = {{335, 1000, 34}, {334, 1000, 33}, {1500, 1000, 100}, {10, 0, 0}};
    for (const Case& c : cases) {
        SetProperty(UpdateWindow::进度条1, prop::kProgressPosition,
                    ProgressPosition(c.done, c.size));
        EXPECT_EQ(GetIntProperty(UpdateWindow::进度条1, prop::kProgressPosition), c.shown);
    }
}

// "是" with the prompt showing: the download fails, the program is as it was
// and no file is left. The box comes on the user-interface thread, not on
// the download's.
void ExpectAFailedUpdate(LoopbackServer& server) {
    const Text target = UpdateLocalPath(ProgramDirectory());
    DeleteFileW(GbkToWide(target).c_str());
    LogCapture log("failed-update");
    ASSERT_TRUE(log.Ok());
    MessageBoxAnswerer user(IDOK);
    ASSERT_TRUE(LoadWindow(MainWindow::Self, false));
    ASSERT_TRUE(GetVisible(MainWindow::图片框3));
    PostMessageW(WindowHandle(MainWindow::按钮1), BM_CLICK, 0, 0);
    // "是" runs the modal update window inside this pump until it closes.
    for (int i = 0; i < 200 && (IsLoaded(UpdateWindow::Self) || GetVisible(MainWindow::图片框3));
         ++i)
        PumpFor(25);
    EXPECT_TRUE(server.SawRequestFor("/Tavelo.exe"));
    EXPECT_FALSE(IsLoaded(UpdateWindow::Self));
    EXPECT_FALSE(GetVisible(MainWindow::图片框3));
    EXPECT_TRUE(IsWindowEnabled(WindowHandle(MainWindow::Self)));
    EXPECT_FALSE(FileExists(target));
    std::vector<std::wstring> said = user.Texts();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(GbkToWide("下载失败")), std::wstring::npos);
    EXPECT_TRUE(log.LinesWith("thread: ").empty()) << log.LinesWith("thread: ")[0];
    EXPECT_TRUE(FileExists(ProgramDirectory() + "\\" + ProgramFileName()));
}

TEST_F(ProgramTest, FailedDownloadLeavesTheProgramAsItWas) {
    StartService();
    server.Serve("/gx.txt", {200, "2.0"});  // /Tavelo.exe is not there: 404
    ExpectAFailedUpdate(server);
}

// A captive portal or an error page served with 200 where the program should
// be: complete as a download, but no 32-bit Windows program.
TEST_F(ProgramTest, APageInsteadOfTheProgramIsAFailedDownload) {
    StartService();
    server.Serve("/gx.txt", {200, "2.0"});
    server.Serve("/Tavelo.exe", {200,
                                 "<html><head><title>Wi-Fi</title></head><body>Please log in "
                                 "to use the network.</body></html>" +
                                     std::string(30000, ' '),
                                 "text/html"});
    ExpectAFailedUpdate(server);
}

}  // namespace
