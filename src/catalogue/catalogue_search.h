// Searching the catalogue tree and looking up the link of a chosen entry.
#pragma once

#include "text/text.h"

namespace tavelo {

void SearchCatalogue();
void SearchKeyPressed(int keyCode);
void SearchButtonClicked();
// The first half of a double-click in the tree: the selected entry's link,
// looked up in the link file and mirrored into ListWindow.编辑框4; the empty
// text when there is nothing to play. app/ hands it to the player.
Text LookUpChosenEntry();

}  // namespace tavelo
