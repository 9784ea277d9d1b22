// Entry point of Tavelo.exe.
#include <windows.h>

#include "app/program_main.h"
#include "ui/runtime.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // No exception leaves the thread's entry: the handlers and window
    // procedures catch their own, this catches what start-up throws.
    GuardedCall([] { ProgramMain(); }, [] { FailStart("程序出错，无法继续运行。"); });
    // The normal end: the end sequence with exit code 0.
    EndProgram(0);
}
