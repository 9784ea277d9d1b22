// A small HTTP server on 127.0.0.1 inside a Windows test process: canned
// replies per path, byte ranges, and a log of the request lines.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CannedReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    bool withLength = true;
    // Accepts and reads the request, then never answers while the server runs.
    bool silent = false;
    // Sends the body in pieces of this many bytes, one every pieceIntervalMs
    // (the head too when paceHead); 0: all at once.
    size_t pieceBytes = 0;
    int pieceIntervalMs = 0;
    bool paceHead = false;
    // The first this many bytes of the body go at once, before the pieces.
    size_t leadBytes = 0;
    // Reads the request, then waits this long before it answers.
    int answerDelayMs = 0;
    // A body of this many bytes of a repeating pattern, made while it is sent
    // (for bodies larger than the test process could hold); replaces body.
    uint64_t generatedSize = 0;
};

class LoopbackServer {
  public:
    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() { Stop(); }

    // Listens on 127.0.0.1:port; false when the port cannot be had.
    bool Start(uint16_t port);
    void Stop();

    // Paths are matched without their query; unknown paths get a 404 page.
    void Serve(const std::string& path, CannedReply reply);
    // Request lines received so far, e.g. "GET /gx.txt HTTP/1.0".
    std::vector<std::string> RequestLines() const;
    bool SawRequestFor(const std::string& path) const;
    // The heads (request line and header lines) of the requests for path.
    std::vector<std::string> RequestHeadsFor(const std::string& path) const;

  private:
    void AcceptLoop();
    void Answer(uintptr_t client);
    // Waits up to ms, in steps, while the server runs; false once it stops.
    bool Pause(int ms) const;
    // Waits one step (100 ms) for the socket to be readable: 1 ready, 0 not
    // yet, -1 failed.
    static int WaitReadableStep(uintptr_t socket);
    void SendPaced(uintptr_t client, const std::string& data, const CannedReply& reply) const;
    void SendGenerated(uintptr_t client, uint64_t size) const;

    uintptr_t listener_ = ~uintptr_t{0};
    std::thread acceptThread_;
    std::vector<std::thread> workers_;
    std::atomic<bool> running_{false};
    mutable std::mutex mutex_;
    std::map<std::string, CannedReply> replies_;
    std::vector<std::string> requests_;
    std::vector<std::string> heads_;
};
