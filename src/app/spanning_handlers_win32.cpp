#include "app/spanning_handlers.h"

#include <windows.h>

#include "app/service_host.h"
#include "catalogue/catalogue_search.h"
#include "forms/forms.h"
#include "player/play_action.h"
#include "base/encoding_win32.h"
#include "ui/runtime.h"
#include "update/version_check.h"

namespace tavelo {

using namespace forms;

void MainWindowCreated() {
    CheckForUpdate(ServiceHost());
    DeleteFileW(GbkToWide(ProgramDirectory() + "/gx.tmp").c_str());
    LoadWindow(ListWindow::Self, false);
    SetLeft(MainWindow::Self, GetSystemMetrics(SM_CXSCREEN) - GetWidth(MainWindow::Self) - 20);
}

void EntryDoubleClicked() {
    const Text link = LookUpChosenEntry();
    if (!link.empty()) PlayChosenLink(ServiceHost(), link);
}

}  // namespace tavelo
