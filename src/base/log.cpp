#include "base/log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "base/log_platform.h"

namespace tavelo {

namespace {

struct Sinks {
    std::mutex mutex;  // guards the file and each line's writing
    std::FILE* file = nullptr;
    bool standardError = false;
};

// A local static is made on first use, so a line can be logged while other static objects are
// still being constructed.
Sinks& TheSinks() {
    static Sinks sinks;
    return sinks;
}

// "12:34:56.789 " in local time.
std::string Stamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Keeps the part below a second: 1234567 ms leave 567.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    LocalTime(seconds, &local);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d ", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(millis));
    return buffer;
}

}  // namespace

bool LogListening() noexcept {
    if (DebuggerSinkAlways()) return true;
    Sinks& s = TheSinks();
    std::lock_guard lock(s.mutex);
    return s.file != nullptr || s.standardError;
}

void Log(std::string_view area, std::string_view message) noexcept {
    try {
        if (!LogListening()) return;
        std::string line = Stamp();
        line.append(area).append(": ").append(message).push_back('\n');
        WriteToDebugger(line);
        Sinks& s = TheSinks();
        // LogListening has given the mutex back by now; it is not recursive, so holding it across
        // that call would deadlock. The sinks may have changed in between and are tested again.
        std::lock_guard lock(s.mutex);
        if (s.file) {
            std::fwrite(line.data(), 1, line.size(), s.file);
            std::fflush(s.file);
        }
        if (s.standardError) std::fwrite(line.data(), 1, line.size(), stderr);
    } catch (...) {
        // A line that cannot be had is lost; the program goes on.
    }
}

void LogF(std::string_view area, const char* format, ...) noexcept {
    if (!LogListening()) return;
    char small[512];
    std::va_list args;
    va_start(args, format);
    // vsnprintf uses up its argument list, so the second pass for a long message needs a copy made
    // beforehand.
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    // The length leaves out the terminator: 511 characters fit in small, 512 take the longer way.
    if (static_cast<size_t>(length) < sizeof small) {
        va_end(again);
        Log(area, std::string_view(small, static_cast<size_t>(length)));
        return;
    }
    try {
        std::string big(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, again);
        big.resize(static_cast<size_t>(length));
        va_end(again);
        Log(area, big);
    } catch (...) {
        // Only the string's allocation can throw here, and it comes before the va_end above, so
        // the list is ended once.
        va_end(again);
    }
}

void LogToStandardError(bool on) noexcept {
    Sinks& s = TheSinks();
    std::lock_guard lock(s.mutex);
    s.standardError = on;
}

bool LogToFile(const std::string& path) noexcept {
    std::FILE* file = path.empty() ? nullptr : OpenLogFile(path);
    Sinks& s = TheSinks();
    std::lock_guard lock(s.mutex);
    // The former file is closed even when the new one failed to open, which leaves no file sink.
    if (s.file) std::fclose(s.file);
    s.file = file;
    return path.empty() || file != nullptr;
}

void LogFromEnvironment() noexcept {
    try {
        const std::string path = LogPathFromEnvironment();
        if (!path.empty()) LogToFile(path);
    } catch (...) {
    }
}

}  // namespace tavelo
