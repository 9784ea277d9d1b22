#include "app/program_main.h"

#include "app/service_host.h"
#include "base/log.h"
#include "forms/forms.h"
#include "net/remote_text_win32.h"
#include "net/service_address.h"
#include "resource_ids.h"

namespace tavelo {

bool PrepareProgram(const HandlerTable& handlers, std::string_view serviceHost) {
    SetServiceHost(serviceHost);
    RuntimeSetup setup;
    setup.windows = forms::kWindows;
    setup.handlers = handlers;
    // The browser's start page is a path on the service.
    setup.pageBase = ServiceAddress(serviceHost, "");
    setup.iconResource = IDI_TAVELO;
    setup.title = "Tavelo";
    return PrepareRuntime(setup);
}

int ProgramMain(std::string_view serviceHost) {
    LogFromEnvironment();
    if (!PrepareProgram(ProgramHandlers(), serviceHost))
        FailStart("无法读取窗口定义，程序无法启动。");
    // The HTTP client is opened by the first fetch and closed at the end.
    AddShutdownStep(CloseHttpClient);
    SetExitHook(OnProgramExit);
    if (!LoadWindow(forms::MainWindow::Self, false)) FailStart("无法创建主窗口，程序无法启动。");
    return RunEventLoop();
}

}  // namespace tavelo
