// One log for the whole program. A line goes to every sink that is on: on
// Windows the system's debugger output, which is always on (a debugger, a
// viewer of that output or Wine's +debugstr channel shows it; with nobody
// reading, a line costs one call), a file when TAVELO_LOG names one, and
// standard error when a command line asks for it (--verbose). Elsewhere the
// log is silent until a file or standard error takes its lines.
//
// Lines read "12:34:56.789 area: message". Callers never log a password or a
// whole body: an address goes through its redacting form first.
#pragma once

#include <string>
#include <string_view>

namespace tavelo {

// Any thread. One whole line per call; nothing is written while no sink
// listens. Never throws: a line that cannot be formatted or written is lost.
void Log(std::string_view area, std::string_view message) noexcept;
// As Log, with the C library's printf formatting (on Windows too: the
// toolchain's own, with %zu and %llu).
#if defined(__MINGW32__) && !defined(__clang__)
#define TAVELO_PRINTF_FORMAT gnu_printf
#else
#define TAVELO_PRINTF_FORMAT printf
#endif
void LogF(std::string_view area, const char* format, ...) noexcept
    __attribute__((format(TAVELO_PRINTF_FORMAT, 2, 3)));

// True while some sink takes lines: always on Windows (the debugger output),
// elsewhere while a file or standard error does. A caller that builds an
// expensive message asks first.
bool LogListening() noexcept;

// Standard error as a sink (the command line's --verbose).
void LogToStandardError(bool on) noexcept;
// A file as a sink, appended to, each line flushed at once so that a killed
// process leaves its last lines; empty: no file. At start the program opens
// the file that TAVELO_LOG names. False when the file cannot be opened.
bool LogToFile(const std::string& path) noexcept;
// Opens the file that TAVELO_LOG names, if it names one.
void LogFromEnvironment() noexcept;

}  // namespace tavelo
