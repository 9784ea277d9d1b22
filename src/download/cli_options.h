// The command line of tavelo-download: its options as one table, read into
// the values the download needs, and the usage text made from the same table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavelo {

struct CliOptions {
    std::string address;
    std::string localPath;
    int64_t connections = 1;
    int64_t limit = 0;  // bytes per second for the whole task; 0 none
    int64_t tries = 5;
    int64_t retryWaitS = 5;
    bool quiet = false;
    bool verbose = false;
    bool help = false;
};

struct CliParse {
    bool ok = false;
    CliOptions options;
    std::string error;  // what is wrong, for one line after "tavelo-download: "
};

// args without the program's name. Options may stand anywhere, also as
// --name=value; "--" ends them.
CliParse ParseCommandLine(const std::vector<std::string>& args);

// The usage: each option with its default and meaning.
std::string UsageText();

}  // namespace tavelo
