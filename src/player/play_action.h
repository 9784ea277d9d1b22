// The play action of MainWindow, and the wait that keeps the windows live.
#pragma once

#include "text/text.h"

void PlayLink(const Text& link);
void PlayButtonClicked();
// Waits ms milliseconds while dispatching the window messages that arrive;
// returns at the first check after more than ms have passed.
void DelayWithEvents(int ms);
