#include "app/program_main.h"

#include "app/globals.h"

int ProgramMain() {
    if (!PrepareRuntime(ProgramHandlers())) FailStart("无法读取窗口定义，程序无法启动。");
    InitGlobals();
    SetExitHook(OnProgramExit);
    if (!LoadWindow(WindowId::Main, false)) FailStart("无法创建主窗口，程序无法启动。");
    return RunEventLoop();
}
