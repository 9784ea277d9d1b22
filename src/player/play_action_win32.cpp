#include "player/play_action.h"

#include "forms/forms.h"
#include "player/player_address.h"
#include "ui/runtime.h"

using namespace forms;

void PlayLink(std::string_view serviceHost, const Text& link) {
    if (!IsLoaded(MainWindow::Self)) return;
    SetText(MainWindow::编辑框2, PlayerAddress(serviceHost, link));
    Text address = GetText(MainWindow::编辑框2);
    SetProperty(MainWindow::超文本浏览框1, prop::kBrowserAddress, address);
    BrowserRefresh(MainWindow::超文本浏览框1);
}

void PlayButtonClicked(std::string_view serviceHost) {
    bool empty = GetText(MainWindow::编辑框1).empty();
    SetVisible(MainWindow::图片框4, false);
    if (empty) {
        SetVisible(MainWindow::图片框1, true);
        DelayWithEvents(500);
        SetVisible(MainWindow::图片框1, false);
        SetVisible(MainWindow::图片框4, true);
        return;
    }
    PlayLink(serviceHost, GetText(MainWindow::编辑框1));
}

void PlayChosenLink(std::string_view serviceHost, const Text& link) {
    // With MainWindow closed there is nowhere to play.
    if (!IsLoaded(MainWindow::Self)) return;
    SetVisible(MainWindow::图片框4, false);
    SetText(MainWindow::编辑框1, link);
    PlayLink(serviceHost, link);
}
