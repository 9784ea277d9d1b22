// The version check at start-up and the update prompt's two buttons.
#pragma once

#include <string_view>

namespace tavelo {

// serviceHost: the service whose version file is compared with the program's.
void CheckForUpdate(std::string_view serviceHost);
void UpdateYesClicked();
void UpdateNoClicked();

}  // namespace tavelo
