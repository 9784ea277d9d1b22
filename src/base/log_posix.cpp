#include <cstdlib>

#include "base/log_platform.h"

namespace tavelo {

bool DebuggerSinkAlways() noexcept {
    return false;
}

void WriteToDebugger(std::string_view) noexcept {}

std::string LogPathFromEnvironment() {
    const char* path = std::getenv("TAVELO_LOG");
    // getenv gives null for an unset variable, and a std::string cannot be made from null.
    return path ? path : "";
}

std::FILE* OpenLogFile(const std::string& path) noexcept {
    return std::fopen(path.c_str(), "a");
}

void LocalTime(std::time_t seconds, std::tm* out) noexcept {
    localtime_r(&seconds, out);
}

}  // namespace tavelo
