// The program's entry sequence and its exit hook.
#pragma once

#include <string_view>

#include "forms/handler_ids.h"

namespace tavelo {

// The routine of each handler identifier.
const HandlerTable& ProgramHandlers();

// Hands the runtime the program's windows and the routines of handlers, for
// the service at serviceHost ("host[:port]"). False when the definitions
// cannot be read.
bool PrepareProgram(const HandlerTable& handlers, std::string_view serviceHost);

// Prepares the program for the service at serviceHost, registers the exit
// hook, loads MainWindow and runs the event loop. Returns 0.
int ProgramMain(std::string_view serviceHost);

// The exit hook: releases what the subsystems hold for the run (the update's
// download). Run once by the end sequence.
void OnProgramExit();

}  // namespace tavelo
