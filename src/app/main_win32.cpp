// Entry point of Tavelo.exe, compiled into each program with the service host
// it was built for (TAVELO_SERVICE_HOST).
#include <windows.h>

#include "app/program_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    ProgramMain(TAVELO_SERVICE_HOST);
    // The normal end: the end sequence with exit code 0.
    EndProgram(0);
}
