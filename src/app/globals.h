// The program's three globals: created before the first window, released by
// the exit hook.
#pragma once

void InitGlobals();
void OnProgramExit();
