/*
 * Plain files are the only link to the test server: its port and log are read afresh on each call,
 * and pages are written into a folder under its root.
 */
#include "test_server_files.h"

#include <windows.h>

#include <fstream>
#include <sstream>

namespace tavelo::test {
namespace {

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int ServerPort() {
    std::istringstream text(ReadWholeFile(TAVELO_SERVER_PORT_FILE));
    int port = 0;
    text >> port;
    // No usable port gives 0: an absent or empty file, text that is no number, and 65536 all end
    // up here as 0.
    return port > 0 && port < 65536 ? port : 0;
}

bool WriteServedPage(const std::string& name, const std::string& body) {
    const std::string folder = std::string(TAVELO_SERVER_ROOT) + "/normal";
    CreateDirectoryA(folder.c_str(), nullptr);  // already there after the first page
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << body;
    return static_cast<bool>(out.flush());
}

std::string ServerLog() {
    return ReadWholeFile(TAVELO_SERVER_LOG);
}

}  // namespace tavelo::test
