#include "player/play_action.h"

#include "player/main_window_roles.h"
#include "player/player_address.h"
#include "ui/runtime.h"

namespace tavelo {

void PlayLink(std::string_view serviceHost, const Text& link) {
    if (!IsLoaded(forms::MainWindow::Self)) return;
    const Text address = PlayerAddress(serviceHost, link);
    SetText(kPlayerAddressStore, address);
    SetProperty(kBrowser, prop::kBrowserAddress, address);
    BrowserRefresh(kBrowser);
}

void PlayButtonClicked(std::string_view serviceHost) {
    const bool empty = GetText(kLinkBox).empty();
    SetVisible(kLogo, false);
    if (empty) {
        SetVisible(kEmptyLinkNotice, true);
        DelayWithEvents(500);
        SetVisible(kEmptyLinkNotice, false);
        SetVisible(kLogo, true);
        return;
    }
    PlayLink(serviceHost, GetText(kLinkBox));
}

void PlayChosenLink(std::string_view serviceHost, const Text& link) {
    // With MainWindow closed there is nowhere to play.
    if (!IsLoaded(forms::MainWindow::Self)) return;
    SetVisible(kLogo, false);
    SetText(kLinkBox, link);
    PlayLink(serviceHost, link);
}

}  // namespace tavelo
