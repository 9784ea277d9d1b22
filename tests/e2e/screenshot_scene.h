// Holding a scene still while screenshot.sh, outside Wine, takes the picture.
#pragma once

#include "running_program.h"

// The folder screenshot.sh names in TAVELO_SCENE_DIR, or nullptr when the
// script did not start this test.
const char* SceneFolder();

// Writes "ready" into the folder with the rectangle of the docked pair and
// waits until the script has written "taken"; false after a minute.
bool HoldSceneForScreenshot(const RunningProgram& program, const char* folder);
