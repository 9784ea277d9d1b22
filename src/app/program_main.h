// The program's entry sequence and its globals' lifetime.
#pragma once

#include <string_view>

#include "ui/runtime.h"

// The routine of each handler identifier.
const HandlerTable& ProgramHandlers();

// Prepares the runtime for the service at serviceHost, creates the globals,
// registers the exit hook, loads MainWindow and runs the event loop. Returns 0.
int ProgramMain(std::string_view serviceHost);
