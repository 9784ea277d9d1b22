// Entry point of Tavelo.exe, compiled into each program with the service host
// it was built for (TAVELO_SERVICE_HOST).
#include <windows.h>

#include "app/program_main.h"
#include "ui/runtime.h"

using namespace tavelo;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // No exception leaves the thread's entry: the handlers and window
    // procedures catch their own, this catches what start-up throws.
    GuardedCall([] { ProgramMain(TAVELO_SERVICE_HOST); },
                [] { FailStart("程序出错，无法继续运行。"); });
    // The normal end: the end sequence with exit code 0.
    EndProgram(0);
}
