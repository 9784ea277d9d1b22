// The program's log, caught in a file of the test's own while the capture
// lives, for tests that look at the reason a thing was done.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class LogCapture {
  public:
    // name tells the file apart from those of other tests running at once.
    explicit LogCapture(std::string_view name);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // False when the file could not be opened for the log.
    bool Ok() const { return ok_; }
    // The lines logged so far that hold part.
    std::vector<std::string> LinesWith(std::string_view part) const;

  private:
    std::string path_;
    bool ok_ = false;
};
