/*
 * Turns a link into the player page's address and sends the browser there. The button and the
 * catalogue both end in PlayLink, after hiding 图片框4.
 */
#include "player/play_action.h"

#include "player/player_address.h"
#include "ui/runtime.h"

using namespace forms;

void PlayLink(const Text& link) {
    if (!IsLoaded(WindowId::Main)) return;
    SetText(MainWindow::编辑框2, PlayerAddress(ServiceHost(), link));
    // The browser gets the address as the box gives it back.
    Text address = GetText(MainWindow::编辑框2);
    SetProperty(MainWindow::超文本浏览框1, prop::kBrowserAddress, address);
    BrowserRefresh(MainWindow::超文本浏览框1);
}

void PlayButtonClicked() {
    bool empty = GetText(MainWindow::编辑框1).empty();
    SetVisible(MainWindow::图片框4, false);
    if (empty) {
        // Without a link, 图片框1 replaces 图片框4 for the length of the delay, and nothing plays.
        SetVisible(MainWindow::图片框1, true);
        DelayWithEvents(500);
        SetVisible(MainWindow::图片框1, false);
        SetVisible(MainWindow::图片框4, true);
        return;
    }
    PlayLink(GetText(MainWindow::编辑框1));
}

void PlayChosenLink(const Text& link) {
    // With MainWindow closed there is nowhere to play.
    if (!IsLoaded(WindowId::Main)) return;
    SetVisible(MainWindow::图片框4, false);
    SetText(MainWindow::编辑框1, link);
    PlayLink(link);
}
