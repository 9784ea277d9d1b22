// What the log needs of the system: one back end per system.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace tavelo {

// True where the debugger output is a sink, always on (Windows).
bool DebuggerSinkAlways() noexcept;
void WriteToDebugger(std::string_view line) noexcept;
// The path TAVELO_LOG names, as GBK bytes; empty when it names none.
std::string LogPathFromEnvironment();
// The file opened for appending, or nullptr.
std::FILE* OpenLogFile(const std::string& path) noexcept;
void LocalTime(std::time_t seconds, std::tm* out) noexcept;

}  // namespace tavelo
