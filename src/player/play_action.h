// The play action of MainWindow.
#pragma once

#include <string_view>

#include "text/text.h"

namespace tavelo {

// serviceHost: the service whose player page plays the link.
void PlayLink(std::string_view serviceHost, const Text& link);
void PlayButtonClicked(std::string_view serviceHost);
// Plays a link chosen outside MainWindow (a catalogue entry): hides the logo,
// shows the link in the link box and plays it. Nothing while MainWindow is closed.
void PlayChosenLink(std::string_view serviceHost, const Text& link);

}  // namespace tavelo
