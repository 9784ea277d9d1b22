#include "update/version_check.h"

#include "forms/forms.h"
#include "net/remote_text_win32.h"
#include "net/service_address.h"
#include "ui/runtime.h"
#include "update/version_order.h"

using namespace forms;

void CheckForUpdate(std::string_view serviceHost) {
    SetText(MainWindow::编辑框4, FetchRemoteText(ServiceAddress(serviceHost, "/gx.txt")));
    Text own = GetText(MainWindow::编辑框3);
    Text remote = GetText(MainWindow::编辑框4);
    if (IsNewerVersion(own, remote)) SetVisible(MainWindow::图片框3, true);
}

void UpdateYesClicked() {
    LoadWindow(UpdateWindow::Self, true);
    SetVisible(MainWindow::图片框3, false);
}

void UpdateNoClicked() {
    SetVisible(MainWindow::图片框3, false);
}
