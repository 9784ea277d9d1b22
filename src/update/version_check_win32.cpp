#include "update/version_check.h"

#include "forms/forms.h"
#include "net/remote_text_win32.h"
#include "net/service_address.h"
#include "ui/runtime.h"
#include "update/version_order.h"

namespace tavelo {

namespace {

// MainWindow's controls by their role here.
constexpr ControlRef kOwnVersionStore = forms::MainWindow::编辑框3;
constexpr ControlRef kRemoteVersionStore = forms::MainWindow::编辑框4;
constexpr ControlRef kUpdatePrompt = forms::MainWindow::图片框3;

}  // namespace

void CheckForUpdate(std::string_view serviceHost) {
    const Text remote = FetchRemoteText(ServiceAddress(serviceHost, "/gx.txt"));
    SetText(kRemoteVersionStore, remote);
    // The own version is part of MainWindow's definition, in its store.
    if (IsNewerVersion(GetText(kOwnVersionStore), remote)) SetVisible(kUpdatePrompt, true);
}

void UpdateYesClicked() {
    LoadWindow(forms::UpdateWindow::Self, true);
    SetVisible(kUpdatePrompt, false);
}

void UpdateNoClicked() {
    SetVisible(kUpdatePrompt, false);
}

}  // namespace tavelo
