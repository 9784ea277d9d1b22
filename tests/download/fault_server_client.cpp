/*
 * Builds the addresses and paths a test uses and answers questions about the server's log by
 * searching its text. The port and log files are read anew on each call, so a count covers what
 * was logged up to then.
 */
#include "fault_server_client.h"

#include <fstream>
#include <sstream>

namespace fault_server {

std::string ReadFile(const std::string& path) {
    // Binary mode keeps "\r\n" as it stands, which LoggedRequests needs to find the end of a head.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Port() {
    // A line end left on the port would land in the middle of Url's address.
    std::string port = ReadFile(TAVELO_SERVER_PORT_FILE);
    while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
    return port;
}

std::string ServedFile(const std::string& name) {
    return std::string(TAVELO_SERVER_ROOT) + "/" + name;
}

std::string Url(const std::string& mode, const std::string& file) {
    return "http://127.0.0.1:" + Port() + "/" + mode + "/" + file;
}

std::string OutPath(const std::string& name) {
    return std::string(TAVELO_DOWNLOAD_OUT) + "/" + name;
}

std::string LoggedRequests(const std::string& pathPrefix) {
    const std::string log = ReadFile(TAVELO_SERVER_LOG);
    std::string found;
    for (std::size_t at = log.find("GET " + pathPrefix); at != std::string::npos;
         at = log.find("GET " + pathPrefix, at + 1)) {
        // The 4 takes in the blank line: a head from 100 with its "\r\n\r\n" at 180 gives 84
        // characters.
        found += log.substr(at, log.find("\r\n\r\n", at) + 4 - at) + "|";
    }
    return found;
}

int RequestsFor(const std::string& name) {
    const std::string log = ReadFile(TAVELO_SERVER_LOG);
    const std::string piece = "/" + name;
    int count = 0;
    for (std::size_t at = log.find(piece); at != std::string::npos; at = log.find(piece, at + 1)) {
        const std::size_t after = at + piece.size();
        const std::size_t newline = log.rfind('\n', at);
        const std::size_t lineStart = newline == std::string::npos ? 0 : newline + 1;
        const bool inRequestLine = log.compare(lineStart, 4, "GET ") == 0;
        // The name must end here, so "a.bin" does not count "/a.bin.part", and a header line that
        // holds the path is passed over.
        if (after < log.size() && (log[after] == ' ' || log[after] == '?') && inRequestLine)
            ++count;
    }
    return count;
}

int CountOf(const std::string& text, const std::string& piece) {
    int count = 0;
    // Stepping by one counts overlaps: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

}  // namespace fault_server
