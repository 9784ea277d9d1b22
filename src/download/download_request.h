// What a caller asks of the download object: one file by HTTP, and how.
#pragma once

#include <cstdint>
#include <string>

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
};

// The request as the program holds it at start-up.
void SetTaskDefaults(DownloadRequest& request);
