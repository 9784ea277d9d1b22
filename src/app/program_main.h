// The program's entry sequence and its exit hook.
#pragma once

#include <string_view>

#include "ui/runtime.h"

// The routine of each handler identifier.
const HandlerTable& ProgramHandlers();

// Prepares the runtime for the service at serviceHost, registers the exit
// hook, loads MainWindow and runs the event loop. Returns 0.
int ProgramMain(std::string_view serviceHost);

// The exit hook: releases what the subsystems hold for the run (the update's
// download). Run once by the end sequence.
void OnProgramExit();
