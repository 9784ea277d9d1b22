#include "loopback_server_win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>

namespace {

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 502:
            return "Bad Gateway";
        default:
            return "Status";
    }
}

// send may take only part of the data, so it is called until all is gone. False means the client
// left or the send time-out ran out.
bool SendAll(SOCKET s, const char* data, size_t size) {
    size_t sent = 0;
    while (sent < size) {
        int n = send(s, data + sent, static_cast<int>(size - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool SendAll(SOCKET s, const std::string& data) {
    return SendAll(s, data.data(), data.size());
}

}  // namespace

bool LoopbackServer::Start(uint16_t port) {
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return false;
    BOOL yes = TRUE;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof(yes));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(s, 64) != 0) {
        closesocket(s);
        return false;
    }
    listener_ = s;
    // Set before the thread starts, or AcceptLoop could find it false and leave at once.
    running_ = true;
    acceptThread_ = std::thread(&LoopbackServer::AcceptLoop, this);
    return true;
}

void LoopbackServer::Stop() {
    // Only the first call after a Start goes on; a repeated Stop, or one without a Start, returns
    // here.
    if (!running_.exchange(false)) return;
    // The accept thread goes first: it alone adds to workers_, so the list no longer changes while
    // it is walked below, and the listener is not closed under its select.
    if (acceptThread_.joinable()) acceptThread_.join();
    closesocket(static_cast<SOCKET>(listener_));
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
    workers_.clear();
}

void LoopbackServer::Serve(const std::string& path, CannedReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A path served again takes the new reply from the next lookup on; a worker already answering
    // keeps its own copy.
    replies_[path] = std::move(reply);
}

std::vector<std::string> LoopbackServer::RequestLines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

namespace {

// The path of a request line, without its query.
std::string PathOf(const std::string& line) {
    size_t start = line.find(' ');
    if (start == std::string::npos) return {};
    size_t end = line.find_first_of(" ?\r\n", start + 1);
    // "GET /gx.txt?a=1 HTTP/1.0" gives "/gx.txt". A whole request head works too, since the search
    // stops within its first line.
    return line.substr(start + 1, end == std::string::npos ? end : end - start - 1);
}

}  // namespace

bool LoopbackServer::SawRequestFor(const std::string& path) const {
    // RequestLines takes mutex_ and returns a copy. Holding the lock here as well would deadlock,
    // as std::mutex cannot be locked twice by one thread.
    for (const std::string& line : RequestLines())
        if (PathOf(line) == path) return true;
    return false;
}

std::vector<std::string> LoopbackServer::RequestHeadsFor(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> heads;
    for (const std::string& head : heads_)
        if (PathOf(head) == path) heads.push_back(head);
    return heads;
}

// Waits at most 100 ms: above zero means readable, which includes a closed connection, zero means
// nothing came, and below zero is an error. Callers look at running_ between steps.
int LoopbackServer::WaitReadableStep(uintptr_t socket) {
    const auto s = static_cast<SOCKET>(socket);
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(s, &ready);
    timeval step{0, 100 * 1000};
    return select(0, &ready, nullptr, nullptr, &step);
}

void LoopbackServer::AcceptLoop() {
    // Waits in short steps: closing the socket does not wake a blocked accept
    // everywhere, and Stop must not hang.
    SOCKET listener = static_cast<SOCKET>(listener_);
    while (running_) {
        const int n = WaitReadableStep(listener);
        if (n < 0) break;
        if (n == 0) continue;
        SOCKET client = accept(listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) break;
        // A client that stops reading or sending does not hold a worker for ever.
        DWORD limitMs = 10000;
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limitMs),
                   sizeof(limitMs));
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limitMs),
                   sizeof(limitMs));
        // Finished workers stay in the list until Stop joins them.
        workers_.emplace_back(&LoopbackServer::Answer, this, static_cast<uintptr_t>(client));
    }
}

// Sleeps in slices of at most 20 ms, so that Stop is noticed soon: 50 ms become 20, 20 and 10.
// False means the server is stopping and the caller should give up.
bool LoopbackServer::Pause(int ms) const {
    for (int waited = 0; waited < ms; waited += 20) {
        if (!running_) return false;
        Sleep(static_cast<DWORD>(ms - waited < 20 ? ms - waited : 20));
    }
    return running_;
}

void LoopbackServer::SendPaced(uintptr_t handle, const std::string& data,
                               const CannedReply& reply) const {
    SOCKET client = static_cast<SOCKET>(handle);
    // Zero means all at once; in the loop below it would never move on.
    if (reply.pieceBytes == 0) {
        SendAll(client, data);
        return;
    }
    size_t lead = reply.leadBytes < data.size() ? reply.leadBytes : data.size();
    if (lead > 0 && !SendAll(client, data.data(), lead)) return;
    for (size_t at = lead; at < data.size(); at += reply.pieceBytes) {
        // No pause comes before the very first byte. Ten bytes with a lead of 4 and pieces of 3 go
        // out as 4, 3 and 3, with a pause before each 3.
        if (at > 0 && !Pause(reply.pieceIntervalMs)) return;
        size_t n = data.size() - at < reply.pieceBytes ? data.size() - at : reply.pieceBytes;
        if (!SendAll(client, data.data() + at, n)) return;
    }
}

void LoopbackServer::SendGenerated(uintptr_t handle, uint64_t size) const {
    std::string block(1 << 20, '\0');
    // The letters start again with each block of 1 MiB, which is no multiple of 26: byte 1048576
    // is 'a', where an unbroken run would have 'w'.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('a' + i % 26);
    for (uint64_t sent = 0; sent < size && running_;) {
        uint64_t n = size - sent < block.size() ? size - sent : block.size();
        if (!SendAll(static_cast<SOCKET>(handle), block.data(), static_cast<size_t>(n))) return;
        sent += n;
    }
}

namespace {

// What came of the request, up to its empty line (at most 64 KiB).
std::string ReadRequest(SOCKET client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        int n = recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
    }
    return request;
}

// The head of a canned reply whose body is sent from byte from on.
std::string ReplyHead(int status, const CannedReply& reply, size_t from) {
    std::string head = "HTTP/1.0 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.withLength)
        head += "Content-Length: " + std::to_string(reply.body.size() - from) + "\r\n";
    if (status == 206)
        head += "Content-Range: bytes " + std::to_string(from) + "-" +
                std::to_string(reply.body.size() - 1) + "/" + std::to_string(reply.body.size()) +
                "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

}  // namespace

void LoopbackServer::Answer(uintptr_t handle) {
    SOCKET client = static_cast<SOCKET>(handle);
    const std::string request = ReadRequest(client);
    std::string line = request.substr(0, request.find("\r\n"));
    std::string path = PathOf(line);
    CannedReply reply{404, "<html><body>404 Not Found</body></html>", "text/html", true};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(line);
        heads_.push_back(request.substr(0, request.find("\r\n\r\n")));
        auto it = replies_.find(path);
        if (it != replies_.end()) reply = it->second;
    }
    if (reply.answerDelayMs > 0 && !Pause(reply.answerDelayMs)) {
        closesocket(client);
        return;
    }
    if (reply.silent) {
        // Holds the connection without a word until the client goes.
        char buffer[4096];
        while (running_) {
            const int n = WaitReadableStep(client);
            if (n < 0) break;
            if (n > 0 && recv(client, buffer, sizeof(buffer), 0) <= 0) break;
        }
        closesocket(client);
        return;
    }
    if (reply.generatedSize > 0) {
        std::string head = "HTTP/1.0 200 OK\r\nContent-Type: " + reply.contentType + "\r\n";
        if (reply.withLength)
            head += "Content-Length: " + std::to_string(reply.generatedSize) + "\r\n";
        head += "Connection: close\r\n\r\n";
        if (SendAll(client, head)) SendGenerated(handle, reply.generatedSize);
        shutdown(client, SD_SEND);
        closesocket(client);
        return;
    }
    // A byte range "bytes=N-" of a 200 reply becomes a 206 from N on.
    size_t from = 0;
    size_t range = request.find("\r\nRange: bytes=");
    int status = reply.status;
    if (range != std::string::npos && status == 200) {
        from = std::strtoul(request.c_str() + range + 15, nullptr, 10);
        if (from < reply.body.size())
            status = 206;
        else
            from = 0;
    }
    const std::string head = ReplyHead(status, reply, from);
    const bool withBody = line.rfind("HEAD ", 0) != 0;
    if (reply.paceHead) {
        SendPaced(handle, withBody ? head + reply.body.substr(from) : head, reply);
    } else {
        SendAll(client, head);
        if (withBody) SendPaced(handle, reply.body.substr(from), reply);
    }
    shutdown(client, SD_SEND);
    closesocket(client);
}
