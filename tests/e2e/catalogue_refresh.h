// The refresh button of ListWindow from outside, and what the program says.
#pragma once

#include <windows.h>

#include <string>

#include "designed_places.h"
#include "running_program.h"

// Clicks the refresh button and waits, up to timeoutMs, for the notice;
// answers it with OK. The notice's text, or nothing when none came.
std::wstring RefreshAndAnswer(const RunningProgram& program, DWORD timeoutMs = 10000);
