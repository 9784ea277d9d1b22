// The handlers whose steps belong to more than one subsystem. app/ joins the
// steps here, so that the subsystems never call one another.
#pragma once

namespace tavelo {

// MainWindow's created event, the start: the version check (update), the
// deletion of the stray "gx.tmp", the loading of ListWindow (catalogue) and
// the placement of MainWindow on the right of the screen.
void MainWindowCreated();
// A double-click in ListWindow's tree: the entry's link is looked up
// (catalogue) and played in MainWindow (player).
void EntryDoubleClicked();

}  // namespace tavelo
