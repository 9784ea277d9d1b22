// What a caller asks of the download object: one file by HTTP, and how.
#pragma once

#include <cstdint>
#include <string>

namespace tavelo {

// A connection gives up after this many attempts in a row that bring no byte
// of the file: the first and 999 more.
constexpr int kDefaultTries = 1000;
constexpr int kDefaultRetryWaitMs = 5000;

struct DownloadRequest {
    std::string address;    // http://host[:port]/path; a fragment is cut
    std::string localPath;  // at most 259 bytes (GBK on Windows)
    int connections = 1;
    int64_t speedLimit = 0;  // bytes per second for the whole task; 0 none
    int connectTimeoutMs = 20000;
    int sendTimeoutMs = 20000;
    int receiveTimeoutMs = 20000;
    int stopWaitMs = 1000;  // the longest Release waits for the connections
    int receiveBlock = 20480;
    std::string proxy;    // host[:port]: every request goes there, with the whole address
    std::string referer;  // empty: the address's own folder
    // Attempts in a row without a byte of the file before a connection gives
    // up (at least 1), and the pause before each next one where the server
    // names none (Retry-After).
    int maxTries = kDefaultTries;
    int retryWaitMs = kDefaultRetryWaitMs;
};

}  // namespace tavelo
