// The version check at start-up and the update prompt's two buttons.
#pragma once

void CheckForUpdate();
void UpdateYesClicked();
void UpdateNoClicked();
