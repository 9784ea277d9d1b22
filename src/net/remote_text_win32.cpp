#include "net/remote_text_win32.h"

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "net/fetch_threads.h"
#include "net/internet_handle_win32.h"
#include "net/remote_text_hooks_win32.h"
#include "net/silent_hosts.h"
#include "net/transfer_deadline.h"

namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr DWORD kConnectTimeoutMs = 5000;
constexpr DWORD kReceiveTimeoutMs = 10000;
constexpr DWORD kSendTimeoutMs = 10000;

// Kept for the whole run: every fetch opens its connection on it.
InternetHandle httpClient;

void SetTimeout(HINTERNET handle, DWORD option, DWORD ms) {
    InternetSetOptionA(handle, option, &ms, sizeof ms);
}

// A silent host must not hold start-up for minutes. Windows hands the
// client's time-outs down to its connections; Wine's WinINet keeps only the
// connect time-out there, so each connection gets them again.
void SetTimeouts(HINTERNET handle) {
    SetTimeout(handle, INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeoutMs);
    SetTimeout(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, kReceiveTimeoutMs);
    SetTimeout(handle, INTERNET_OPTION_SEND_TIMEOUT, kSendTimeoutMs);
}

// The system's configured proxy applies, read when the client opens: setting
// the preconfigured access type on an open client afterwards does nothing
// under Wine, whose configured proxy is the http_proxy variable.
bool OpenHttpClientOnce() {
    if (httpClient) return true;
    httpClient = InternetHandle(
        InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!httpClient) return false;
    SetTimeouts(httpClient.get());
    return true;
}

std::string UpToHash(std::string_view text) {
    return std::string(text.substr(0, text.find('#')));
}

struct AddressParts {
    INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
    INTERNET_PORT port = 0;
    std::array<char, 256> host{};
    std::array<char, 2048> object{};
    std::array<char, 128> user{};
    std::array<char, 128> password{};
};

// Splits without re-encoding anything; false when a part does not fit.
bool SplitAddress(const std::string& address, AddressParts& parts) {
    URL_COMPONENTSA components{};
    components.dwStructSize = sizeof components;
    components.lpszHostName = parts.host.data();
    components.dwHostNameLength = parts.host.size();
    components.lpszUrlPath = parts.object.data();
    components.dwUrlPathLength = parts.object.size();
    components.lpszUserName = parts.user.data();
    components.dwUserNameLength = parts.user.size();
    components.lpszPassword = parts.password.data();
    components.dwPasswordLength = parts.password.size();
    if (!InternetCrackUrlA(address.c_str(), static_cast<DWORD>(address.size()), 0, &components)) {
        return false;
    }
    parts.scheme = components.nScheme;
    parts.port = components.nPort;
    return true;
}

DWORD StatusOf(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr)) {
        return 0;
    }
    return status;
}

bool IsRedirect(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The redirect target of a reply, made absolute against the address asked for.
std::string RedirectTarget(HINTERNET request, const std::string& from) {
    std::array<char, 2048> location{};
    DWORD size = location.size();
    if (!HttpQueryInfoA(request, HTTP_QUERY_LOCATION, location.data(), &size, nullptr)) return {};
    std::array<char, 2048> combined{};
    DWORD combinedSize = combined.size();
    if (!InternetCombineUrlA(from.c_str(), location.data(), combined.data(), &combinedSize,
                             ICU_NO_ENCODE)) {
        return {};
    }
    return std::string(combined.data(), combinedSize);
}

struct ReplySize {
    std::size_t readSize = 0;  // per read
    std::size_t room = 0;      // to set aside for the body
};

ReplySize ReplySizeOf(HINTERNET request) {
    std::array<char, 32> length{};
    DWORD size = length.size();
    const bool present =
        HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, length.data(), &size, nullptr) != FALSE;
    const std::string_view text = present ? std::string_view(length.data(), size) : "";
    return {ReadSizeFor(present, text), RoomFor(present, text)};
}

// Whether a step that failed after waiting waitedMs failed for a time-out.
// Wine reports the receive time-out as an aborted connection and a connect
// time-out as a failed connect; a refusal or a close comes sooner. (The
// slack covers the tick count's steps.)
bool TimedOut(DWORD error, uint64_t waitedMs) {
    constexpr uint64_t kSlackMs = 100;
    switch (error) {
        case ERROR_INTERNET_TIMEOUT:
            return true;
        case ERROR_INTERNET_CANNOT_CONNECT:
            return waitedMs + kSlackMs >= kConnectTimeoutMs;
        case ERROR_INTERNET_CONNECTION_ABORTED:
            return waitedMs + kSlackMs >= kReceiveTimeoutMs;
        default:
            return false;
    }
}

// One fetch, carried out on a thread of its own so that the caller can stop
// waiting at its deadline, whatever WinINet waits for (a reply that trickles
// in its header or its body). The caller's thread still blocks: it dispatches
// nothing meanwhile.
struct FetchJob {
    explicit FetchJob(uint64_t startMs, const TransferLimits& limits) : deadline(startMs, limits) {}

    std::mutex lock;
    std::condition_variable changed;
    Bytes body;
    TransferDeadline deadline;
    bool finished = false;
    bool timedOut = false;     // the host did not answer within a time-out
    bool outOfMemory = false;  // the body did not fit
    bool abandoned = false;    // the caller took what came and left
};

// The most that Wine's client holds of a reply between reads: asked how much
// has come, it never says more, and each refill of it costs a round trip.
constexpr DWORD kClientBufferBytes = 8192;
// A read of a whole piece that takes longer says the reply has slowed down.
constexpr uint64_t kQuickReadMs = 50;

// Reads until the reply ends, a read fails, or the caller has left; a broken
// transfer keeps what came. A round first waits for some bytes (at most the
// receive time-out) and takes whatever has come, without waiting for more: a
// trickle cut by the deadline keeps its bytes. When the client's buffer is
// full at that point, the reply comes at least as fast as it is taken, and
// the rounds read whole pieces without asking first, which at wire speed are
// there at once; once a whole piece is slow to come, never again. (Wine
// starts a read of its own when one without waiting finds nothing yet, and
// its bytes are lost: ask first.)
void ReadBody(FetchJob& job, HINTERNET request, const ReplySize& size) {
    {
        std::lock_guard<std::mutex> hold(job.lock);
        job.body.reserve(size.room);
    }
    std::string piece(size.readSize, '\0');
    const auto pieceSize = static_cast<DWORD>(piece.size());
    bool flowing = false;
    bool slowed = false;
    const auto failed = [&job](uint64_t since) {
        if (TimedOut(GetLastError(), GetTickCount64() - since)) {
            std::lock_guard<std::mutex> hold(job.lock);
            job.timedOut = true;
        }
    };
    for (;;) {
        DWORD available = 0;
        if (!flowing) {
            const uint64_t asked = GetTickCount64();
            if (!InternetQueryDataAvailable(request, &available, 0, 0)) return failed(asked);
            if (available == 0) return;  // the end of the reply
            flowing = !slowed && available >= kClientBufferBytes && available < pieceSize;
        }
        DWORD got = 0;
        if (flowing) {
            const uint64_t began = GetTickCount64();
            if (!InternetReadFile(request, piece.data(), pieceSize, &got)) return failed(began);
            if (got == 0) return;
            if (GetTickCount64() - began > kQuickReadMs) {
                flowing = false;
                slowed = true;
            }
        } else {
            INTERNET_BUFFERSA buffers{};
            buffers.dwStructSize = sizeof buffers;
            buffers.lpvBuffer = piece.data();
            buffers.dwBufferLength = pieceSize;
            if (InternetReadFileExA(request, &buffers, IRF_NO_WAIT, 0))
                got = buffers.dwBufferLength;
            if (got == 0) {
                const DWORD wanted = available < pieceSize ? available : pieceSize;
                if (!InternetReadFile(request, piece.data(), wanted, &got) || got == 0) return;
            }
        }
        std::lock_guard<std::mutex> hold(job.lock);
        if (job.abandoned) return;
        job.body.append(piece.data(), got);
        job.deadline.Received(got, GetTickCount64());
    }
}

// Wine's client follows a redirect loop for ever, so redirects are followed
// here, as far as a browser would go.
constexpr int kMostRedirects = 20;

// One request; the redirect target when the reply is a redirect.
std::string GetOnce(FetchJob& job, HINTERNET client, const std::string& sent) {
    AddressParts parts;
    if (!SplitAddress(sent, parts)) return {};

    DWORD flags =
        INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT;
    if (parts.scheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;

    InternetHandle connection(InternetConnectA(client, parts.host.data(), parts.port,
                                               parts.user.data(), parts.password.data(),
                                               INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) return {};
    SetTimeouts(connection.get());

    // The proxy needs no credentials.
    char empty[] = "";
    InternetSetOptionA(connection.get(), INTERNET_OPTION_PROXY_USERNAME, empty, 0);
    InternetSetOptionA(connection.get(), INTERNET_OPTION_PROXY_PASSWORD, empty, 0);

    const std::string object = UpToHash(parts.object.data());
    const char* acceptTypes[] = {"Accept: */* \r\n", nullptr};
    InternetHandle request(HttpOpenRequestA(connection.get(), "GET", object.c_str(), "HTTP/1.0",
                                            nullptr, acceptTypes, flags, 0));
    if (!request) return {};

    char headers[] = "Accept: */*\r\n\r\n";
    const uint64_t sending = GetTickCount64();
    if (!HttpSendRequestA(request.get(), headers, sizeof headers - 1, nullptr, 0)) {
        if (TimedOut(GetLastError(), GetTickCount64() - sending)) {
            std::lock_guard<std::mutex> hold(job.lock);
            job.timedOut = true;
        }
        return {};
    }
    const DWORD status = StatusOf(request.get());
    if (IsRedirect(status)) return RedirectTarget(request.get(), sent);
    // An error page is not the resource: a 404 or a proxy's 502 gives nothing.
    if (status < 200 || status > 299) return {};

    ReadBody(job, request.get(), ReplySizeOf(request.get()));
    return {};
}

void RunFetch(const std::shared_ptr<FetchJob>& job, HINTERNET client, std::string sent) {
    for (int redirects = 0; redirects <= kMostRedirects; ++redirects) {
        std::string next = GetOnce(*job, client, sent);
        if (next.empty()) return;
        {
            std::lock_guard<std::mutex> hold(job->lock);
            if (job->abandoned) return;
            job->body.clear();
        }
        sent = UpToHash(next);
    }
}

// A fetch on its thread: no exception leaves it; a body that did not fit
// is reported to the caller, whose thread takes the program's error path.
void Fetch(const std::shared_ptr<FetchJob>& job, HINTERNET client, std::string sent) {
    bool outOfMemory = false;
    try {
        RunFetch(job, client, std::move(sent));
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (...) {
    }
    std::lock_guard<std::mutex> hold(job->lock);
    if (outOfMemory) {
        job->outOfMemory = true;
        Bytes().swap(job->body);
    }
    job->finished = true;
    job->changed.notify_all();
}

TransferLimits transferLimits;
SilentHosts silentHosts;  // touched only by the fetching thread

std::string HostOf(const std::string& address) {
    AddressParts parts;
    if (!SplitAddress(address, parts)) return {};
    return std::string(parts.host.data()) + ":" + std::to_string(parts.port);
}

}  // namespace

Bytes HttpGetBytes(std::string_view address) {
    if (address.empty()) return {};
    std::string sent = UpToHash(address);
    const std::string host = HostOf(sent);
    if (host.empty()) return {};
    const uint64_t start = GetTickCount64();
    if (silentHosts.IsSilent(host, start)) return {};
    if (!OpenHttpClientOnce()) return {};

    auto job = std::make_shared<FetchJob>(start, transferLimits);
    HINTERNET client = httpClient.get();
    if (!RunOnFetchThread([job, client, sent = std::move(sent)]() mutable {
            Fetch(job, client, std::move(sent));
        }))
        return {};  // no thread to be had: like a fetch that failed

    std::unique_lock<std::mutex> hold(job->lock);
    bool cutShort = false;
    while (!job->finished) {
        const uint64_t now = GetTickCount64();
        if (job->deadline.Passed(now)) {
            // The thread ends by itself at its next read; what came is kept.
            job->abandoned = true;
            cutShort = true;
            break;
        }
        const uint64_t wait = job->deadline.DeadlineMs() - now;
        job->changed.wait_for(hold, std::chrono::milliseconds(wait < 100 ? wait : 100));
    }
    if (job->outOfMemory) throw std::bad_alloc();
    // Only a host that let a time-out pass without a word, or let the fetch
    // run out of time, is left alone for a while: an answer that came late,
    // error page or not, says the host is there.
    if (job->timedOut || cutShort) silentHosts.MarkSilent(host, GetTickCount64());
    return std::move(job->body);
}

Text FetchRemoteText(std::string_view address) {
    return BytesToText(HttpGetBytes(address));
}

HINTERNET HttpClientHandle() {
    return httpClient.get();
}

void CloseHttpClient() {
    httpClient.reset();
}

void SetTransferLimits(const TransferLimits& limits) {
    transferLimits = limits;
}

void ForgetSilentHosts() {
    silentHosts.Forget();
}
