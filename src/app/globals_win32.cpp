#include "app/globals.h"

void InitGlobals() {}
void OnProgramExit() {}
