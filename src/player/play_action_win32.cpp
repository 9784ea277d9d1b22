#include "player/play_action.h"

#include <windows.h>

#include <cstdint>

#include "net/service_host.h"
#include "player/player_address.h"
#include "ui/runtime.h"

using namespace forms;

void PlayLink(const Text& link) {
    if (!IsLoaded(WindowId::Main)) return;
    SetText(MainWindow::编辑框2, PlayerAddress(kServiceHost, link));
    Text address = GetText(MainWindow::编辑框2);
    SetProperty(MainWindow::超文本浏览框1, prop::kBrowserAddress, address);
    BrowserRefresh(MainWindow::超文本浏览框1);
}

void PlayButtonClicked() {
    bool empty = GetText(MainWindow::编辑框1).empty();
    SetVisible(MainWindow::图片框4, false);
    if (empty) {
        SetVisible(MainWindow::图片框1, true);
        DelayWithEvents(500);
        SetVisible(MainWindow::图片框1, false);
        SetVisible(MainWindow::图片框4, true);
        return;
    }
    PlayLink(GetText(MainWindow::编辑框1));
}

void DelayWithEvents(int ms) {
    if (ms <= 0) return;
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    PumpWaitingMessages();
    PumpWaitingMessages();
    for (;;) {
        // Compared across the tick count's wrap-around.
        int32_t past = static_cast<int32_t>(GetTickCount() - end);
        if (past > 0) return;
        // Sleep until a message arrives or the time is up, instead of spinning.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(1 - past), QS_ALLINPUT, 0);
        PumpWaitingMessages();
        PumpWaitingMessages();
    }
}
