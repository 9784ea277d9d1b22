#include "app/program_main.h"
#include "update/update_window.h"

namespace tavelo {

void OnProgramExit() {
    // A running update download stops; the browser hooks stay with their windows.
    ReleaseUpdateSession();
}

}  // namespace tavelo
