// Entry point of Tavelo.exe.
#include <windows.h>

#include "app/program_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    ProgramMain();
    // The normal end: the end sequence with exit code 0.
    EndProgram(0);
}
