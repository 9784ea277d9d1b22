#include "app/program_main.h"

#include "base/log.h"
#include "net/remote_text_win32.h"

int ProgramMain(std::string_view serviceHost) {
    LogFromEnvironment();
    if (!PrepareRuntime(ProgramHandlers(), serviceHost))
        FailStart("无法读取窗口定义，程序无法启动。");
    // The HTTP client is opened by the first fetch and closed at the end.
    AddShutdownStep(CloseHttpClient);
    SetExitHook(OnProgramExit);
    if (!LoadWindow(WindowId::Main, false)) FailStart("无法创建主窗口，程序无法启动。");
    return RunEventLoop();
}
