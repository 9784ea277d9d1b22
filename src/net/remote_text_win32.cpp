#include "net/remote_text_win32.h"

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "base/log.h"
#include "net/address.h"
#include "net/fetch_threads.h"
#include "net/location_resolve.h"
#include "net/redirect_rules.h"
#include "net/internet_handle_win32.h"
#include "net/remote_text_hooks_win32.h"
#include "net/silent_hosts.h"
#include "net/transfer_deadline.h"

namespace tavelo {

namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr DWORD kConnectTimeoutMs = 5000;
constexpr DWORD kReceiveTimeoutMs = 10000;
constexpr DWORD kSendTimeoutMs = 10000;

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

DWORD StatusOf(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr)) {
        return 0;
    }
    return status;
}

// The reply's Location; empty when it has none.
std::string LocationOf(HINTERNET request) {
    std::array<char, 2048> location{};
    DWORD size = location.size();
    if (!HttpQueryInfoA(request, HTTP_QUERY_LOCATION, location.data(), &size, nullptr)) return {};
    return std::string(location.data(), size);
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
    int status = 0;            // of the last reply, 0 before one
    std::string why;           // why the fetch gave nothing, or less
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
        const DWORD error = GetLastError();
        const bool timedOut = TimedOut(error, GetTickCount64() - since);
        std::lock_guard<std::mutex> hold(job.lock);
        if (timedOut) job.timedOut = true;
        job.why = (timedOut ? "body timed out, error " : "body broke off, error ") +
                  std::to_string(error) + ", the bytes that came kept";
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

// Why a fetch gave what it gave, for the log; set on the fetch's thread
// under the job's lock.
void Note(FetchJob& job, std::string why) {
    std::lock_guard<std::mutex> hold(job.lock);
    job.why = std::move(why);
}

// The connection to the address's host, with the fetch's time-outs; an empty
// handle, noted in the job, when there is none.
InternetHandle OpenConnection(FetchJob& job, HINTERNET client, const Address& parts) {
    const std::size_t colon = parts.userInfo.find(':');
    const std::string user = parts.userInfo.substr(0, colon);
    const std::string password =
        colon == std::string::npos ? std::string() : parts.userInfo.substr(colon + 1);
    InternetHandle connection(InternetConnectA(client, parts.hostName.c_str(), parts.port,
                                               user.c_str(), password.c_str(),
                                               INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) {
        Note(job, "no connection handle, error " + std::to_string(GetLastError()));
        return connection;
    }
    SetTimeouts(connection.Get());
    // The proxy needs no credentials.
    char empty[] = "";
    InternetSetOptionA(connection.Get(), INTERNET_OPTION_PROXY_USERNAME, empty, 0);
    InternetSetOptionA(connection.Get(), INTERNET_OPTION_PROXY_PASSWORD, empty, 0);
    return connection;
}

// Sends the request; false, with why in the job, when no reply came.
bool SendRequest(FetchJob& job, HINTERNET request) {
    char headers[] = "Accept: */*\r\n\r\n";
    const uint64_t sending = GetTickCount64();
    if (HttpSendRequestA(request, headers, sizeof headers - 1, nullptr, 0)) return true;
    const DWORD error = GetLastError();
    const bool timedOut = TimedOut(error, GetTickCount64() - sending);
    std::lock_guard<std::mutex> hold(job.lock);
    job.timedOut = timedOut;
    job.why = (timedOut ? "timed out, error " : "no reply, error ") + std::to_string(error);
    return false;
}

// One request; the redirect target when the reply is a redirect.
std::string GetOnce(FetchJob& job, HINTERNET client, const std::string& sent) {
    const auto parts = SplitAddress(sent);
    if (!parts) {
        Note(job, "address not understood");
        return {};
    }

    DWORD flags =
        INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT;
    if (parts->scheme == Scheme::kHttps) flags |= INTERNET_FLAG_SECURE;

    InternetHandle connection = OpenConnection(job, client, *parts);
    if (!connection) return {};

    const std::string object = parts->Target();
    const char* acceptTypes[] = {"Accept: */* \r\n", nullptr};
    InternetHandle request(HttpOpenRequestA(connection.Get(), "GET", object.c_str(), "HTTP/1.0",
                                            nullptr, acceptTypes, flags, 0));
    if (!request) {
        Note(job, "no request handle, error " + std::to_string(GetLastError()));
        return {};
    }

    if (!SendRequest(job, request.Get())) return {};
    const DWORD status = StatusOf(request.Get());
    {
        std::lock_guard<std::mutex> hold(job.lock);
        job.status = static_cast<int>(status);
    }
    if (kTextFetchRedirects.Follows(static_cast<int>(status))) {
        auto target = ResolveLocation(sent, LocationOf(request.Get()), kTextFetchRedirects);
        if (!target) Note(job, "status " + std::to_string(status) + " with no usable Location");
        return target.value_or(std::string());
    }
    // An error page is not the resource: a 404 or a proxy's 502 gives nothing.
    if (status < 200 || status > 299) {
        Note(job, "status " + std::to_string(status));
        return {};
    }

    ReadBody(job, request.Get(), ReplySizeOf(request.Get()));
    return {};
}

// Wine's client follows a redirect loop for ever, so redirects are followed
// here, as far as a browser would go.
void RunFetch(const std::shared_ptr<FetchJob>& job, HINTERNET client, std::string sent) {
    for (int redirects = 0; redirects <= kTextFetchRedirects.most; ++redirects) {
        std::string next = GetOnce(*job, client, sent);
        if (next.empty()) return;
        std::lock_guard<std::mutex> hold(job->lock);
        if (job->abandoned) return;
        job->body.clear();
        sent = std::move(next);
    }
    Note(*job, "more than " + std::to_string(kTextFetchRedirects.most) + " redirects");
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

// One line per fetch: what was asked, what came, how long it took, and why a
// fetch gave nothing.
void LogFetch(const std::string& address, int status, std::size_t bytes, uint64_t ms,
              std::string_view why) {
    if (!LogListening()) return;
    const std::string shown = AddressForLog(address);
    LogF("fetch", "GET %s: status %d, %zu bytes, %llu ms%s%.*s", shown.c_str(), status, bytes,
         static_cast<unsigned long long>(ms), why.empty() ? "" : ", ", static_cast<int>(why.size()),
         why.data());
}

// The process's fetching: its one HTTP client, kept for the whole run (every
// fetch opens its connection on it), the limits of a fetch's time, and the
// hosts that let a fetch time out. Used by the fetches' caller, the
// user-interface thread; a fetch thread gets the client's handle with its job.
class TextFetcher {
  public:
    Bytes Get(std::string_view address);
    HINTERNET Client() const { return client_.Get(); }
    void Close() { client_.Reset(); }
    void SetLimits(const TransferLimits& limits) { limits_ = limits; }
    void ForgetSilentHosts() { silentHosts_.Forget(); }

  private:
    bool OpenClientOnce();

    InternetHandle client_;
    TransferLimits limits_;
    SilentHosts silentHosts_;
};

// The system's configured proxy applies, read when the client opens: setting
// the preconfigured access type on an open client afterwards does nothing
// under Wine, whose configured proxy is the http_proxy variable.
bool TextFetcher::OpenClientOnce() {
    if (client_) return true;
    client_ = InternetHandle(
        InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!client_) return false;
    SetTimeouts(client_.Get());
    return true;
}

Bytes TextFetcher::Get(std::string_view address) {
    if (address.empty()) return {};
    std::string sent(WithoutFragment(address));
    const auto parts = SplitAddress(sent);
    const uint64_t start = GetTickCount64();
    if (!parts) {
        LogFetch(sent, 0, 0, 0, "address not understood");
        return {};
    }
    const std::string host = parts->hostName + ":" + std::to_string(parts->port);
    if (silentHosts_.IsSilent(host, start)) {
        LogFetch(sent, 0, 0, 0, "host silent a moment ago, not asked");
        return {};
    }
    if (!OpenClientOnce()) {
        LogFetch(sent, 0, 0, 0, "no HTTP client");
        return {};
    }

    auto job = std::make_shared<FetchJob>(start, limits_);
    HINTERNET client = client_.Get();
    if (!RunOnFetchThread([job, client, sent]() mutable { Fetch(job, client, std::move(sent)); })) {
        LogFetch(sent, 0, 0, 0, "no thread for the fetch");
        return {};  // like a fetch that failed
    }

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
    const bool silent = job->timedOut || cutShort;
    if (silent) silentHosts_.MarkSilent(host, GetTickCount64());
    std::string why = cutShort ? "cut at the deadline, the bytes that came kept" : job->why;
    if (silent) why += why.empty() ? "host marked silent" : "; host marked silent";
    LogFetch(sent, job->status, job->body.size(), GetTickCount64() - start, why);
    return std::move(job->body);
}

TextFetcher& Fetcher() {
    static TextFetcher fetcher;
    return fetcher;
}

}  // namespace

Bytes HttpGetBytes(std::string_view address) {
    return Fetcher().Get(address);
}

Text FetchRemoteText(std::string_view address) {
    return BytesToText(HttpGetBytes(address));
}

HINTERNET HttpClientHandle() {
    return Fetcher().Client();
}

void CloseHttpClient() {
    Fetcher().Close();
}

void SetTransferLimits(const TransferLimits& limits) {
    Fetcher().SetLimits(limits);
}

void ForgetSilentHosts() {
    Fetcher().ForgetSilentHosts();
}

}  // namespace tavelo
