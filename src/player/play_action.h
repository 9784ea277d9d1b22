// The play action of MainWindow.
#pragma once

#include "text/text.h"

void PlayLink(const Text& link);
void PlayButtonClicked();
// Plays a link chosen outside MainWindow (a catalogue entry): hides the logo,
// shows the link in the link box and plays it. Nothing while MainWindow is closed.
void PlayChosenLink(const Text& link);
