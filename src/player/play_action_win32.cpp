#include "player/play_action.h"

#include "player/main_window_roles.h"
#include "player/player_address.h"
#include "ui/runtime.h"

using namespace tavelo;

void PlayLink(const Text& link) {
    if (!IsLoaded(WindowId::Main)) return;
    const Text address = PlayerAddress(ServiceHost(), link);
    SetText(kPlayerAddressStore, address);
    SetProperty(kBrowser, prop::kBrowserAddress, address);
    BrowserRefresh(kBrowser);
}

void PlayButtonClicked() {
    const bool empty = GetText(kLinkBox).empty();
    SetVisible(kLogo, false);
    if (empty) {
        SetVisible(kEmptyLinkNotice, true);
        DelayWithEvents(500);
        SetVisible(kEmptyLinkNotice, false);
        SetVisible(kLogo, true);
        return;
    }
    PlayLink(GetText(kLinkBox));
}

void PlayChosenLink(const Text& link) {
    // With MainWindow closed there is nowhere to play.
    if (!IsLoaded(WindowId::Main)) return;
    SetVisible(kLogo, false);
    SetText(kLinkBox, link);
    PlayLink(link);
}
