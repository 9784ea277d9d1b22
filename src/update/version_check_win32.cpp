/*
 * Fetches the remote version text, compares it with the window's own and shows the prompt if
 * newer; Yes opens the update window, and both buttons hide the prompt.
 */
#include "update/version_check.h"

#include "net/remote_text_win32.h"
#include "ui/runtime.h"
#include "update/version_order.h"

using namespace forms;

void CheckForUpdate() {
    SetText(MainWindow::编辑框4, FetchRemoteText(ServiceAddress("/gx.txt")));
    Text own = GetText(MainWindow::编辑框3);
    Text remote = GetText(MainWindow::编辑框4);
    if (IsNewerVersion(own, remote)) SetVisible(MainWindow::图片框3, true);
}

void UpdateYesClicked() {
    LoadWindow(WindowId::Update, true);
    SetVisible(MainWindow::图片框3, false);
}

void UpdateNoClicked() {
    SetVisible(MainWindow::图片框3, false);
}
