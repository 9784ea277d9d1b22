// The progress line of tavelo-download: bytes, percent, rate, time left and
// the connections at work, from samples of the byte count.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace tavelo {

// The rate over the last few seconds, so that a stall shows at once and a
// burst does not promise too much.
class RecentRate {
  public:
    void Add(int64_t bytes, double seconds);
    double BytesPerSecond() const;

  private:
    struct Sample {
        int64_t bytes;
        double seconds;
    };
    std::deque<Sample> samples_;
};

struct Progress {
    int64_t done = 0;
    int64_t total = 0;  // 0 while unknown
    double bytesPerSecond = 0;
    int connections = 0;
};

// "12.3 MiB of 100.0 MiB  12%  4.5 MiB/s  0:19 left  5 connections"
std::string ProgressLine(const Progress& progress);

// "512 B", "12.3 KiB", "1.0 GiB".
std::string Bytes(double bytes);

}  // namespace tavelo
