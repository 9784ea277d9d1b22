#include "log_capture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "base/log.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

using namespace tavelo;

namespace {

std::string TempFolder() {
    // A variable that is unset or empty is passed over for the next one.
    for (const char* name : {"TMPDIR", "TEMP", "TMP"})
        if (const char* dir = std::getenv(name); dir && *dir) return dir;
    return "/tmp";
}

}  // namespace

LogCapture::LogCapture(std::string_view name)
    : path_(TempFolder() + "/tavelo-" + std::string(name) + "-" + std::to_string(getpid()) +
            ".log") {
    // An earlier process with the same id may have left a file, whose lines would be counted as
    // this test's.
    std::remove(path_.c_str());
    ok_ = LogToFile(path_);
}

LogCapture::~LogCapture() {
    LogToFile("");
    std::remove(path_.c_str());
}

std::vector<std::string> LogCapture::LinesWith(std::string_view part) const {
    // Each line is flushed as it is written: the file holds them all.
    std::ifstream in(path_, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) lines.push_back(line);
    return lines;
}
