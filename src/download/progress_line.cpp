/*
 * Turns samples of the byte count into a rate and formats it with the other figures as one line of
 * text. RecentRate keeps a short queue of samples and divides the bytes between its ends by the
 * time between them; ProgressLine takes a rate already worked out and derives percent and time
 * left from it.
 */
#include "download/progress_line.h"

#include <cmath>
#include <cstdio>

namespace tavelo {

namespace {

constexpr double kRateSpanSeconds = 3.0;

std::string TimeLeft(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 99 * 3600) return "--:--";
    // Rounded up, so 0.2 s still shows 0:01 and 0:00 means nothing is left; 3725 s gives 1:02:05.
    const long whole = std::lround(std::ceil(seconds));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace

void RecentRate::Add(int64_t bytes, double seconds) {
    samples_.push_back({bytes, seconds});
    // One sample older than the span stays, so that the span is always full.
    while (samples_.size() > 2 && seconds - samples_[1].seconds >= kRateSpanSeconds)
        samples_.pop_front();
}

double RecentRate::BytesPerSecond() const {
    if (samples_.size() < 2) return 0;
    const double span = samples_.back().seconds - samples_.front().seconds;
    // Two samples of the same moment would divide by zero.
    if (span <= 0) return 0;
    return static_cast<double>(samples_.back().bytes - samples_.front().bytes) / span;
}

std::string Bytes(double bytes) {
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    // Stops at the last unit, so larger values just grow in TiB; 1536 becomes 1.5 KiB.
    while (bytes >= 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    if (unit == 0) {
        std::snprintf(text, sizeof text, "%.0f B", bytes);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", bytes, kUnits[unit]);
    }
    return text;
}

std::string ProgressLine(const Progress& progress) {
    std::string line = Bytes(static_cast<double>(progress.done));
    // Negative stands for unknown and prints as --:--, as when the total or the rate is missing.
    double left = -1;
    if (progress.total > 0) {
        line += " of " + Bytes(static_cast<double>(progress.total));
        char percent[16];
        std::snprintf(percent, sizeof percent, "  %d%%",
                      static_cast<int>(100 * progress.done / progress.total));
        line += percent;
        if (progress.bytesPerSecond > 0)
            left = static_cast<double>(progress.total - progress.done) / progress.bytesPerSecond;
        // A finished download shows 0:00 even when its rate is 0.
        if (progress.done >= progress.total) left = 0;
    }
    line += "  " + Bytes(progress.bytesPerSecond) + "/s";
    line += "  " + TimeLeft(left) + " left";
    line += "  " + std::to_string(progress.connections) +
            (progress.connections == 1 ? " connection" : " connections");
    return line;
}

}  // namespace tavelo
