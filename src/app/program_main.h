// The program's entry sequence and its globals' lifetime.
#pragma once

#include <string_view>

#include "forms/handler_ids.h"

// The routine of each handler identifier.
const HandlerTable& ProgramHandlers();

// Hands the runtime the program's windows and the routines of handlers, for
// the service at serviceHost ("host[:port]"). False when the definitions
// cannot be read.
bool PrepareProgram(const HandlerTable& handlers, std::string_view serviceHost);

// Prepares the program for the service at serviceHost, creates the globals,
// registers the exit hook, loads MainWindow and runs the event loop. Returns 0.
int ProgramMain(std::string_view serviceHost);
