// The download object against the fault server on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "allocation_cap.h"
#include "fault_server_client.h"
#include "sha256.h"
#include "download/auto_rename.h"
#include "download/download.h"
#include "download/output_file.h"

using namespace tavelo;
using namespace tavelo::engine;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using fault_server::CountOf;
using fault_server::LoggedRequests;
using fault_server::OutPath;
using fault_server::Port;
using fault_server::ReadFile;
using fault_server::ServedFile;
using fault_server::Url;

// A file name of this test's own in this process, so that parallel test
// processes, a test run again (ctest --repeat) and the server's per-file
// counters and log never meet.
std::string OwnName(const std::string& suffix = ".bin") {
    static const std::string run =
        std::to_string(Clock::now().time_since_epoch().count() % 1000000007);
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name() + "_" + run;
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name + suffix;
}

// A copy of a fixed file under this test's own name.
std::string ServeCopy(const std::string& fixedFile) {
    std::string name = OwnName();
    // The temporary stream is closed at the end of this statement, so the copy is written out
    // before its name is used in a request.
    std::ofstream(ServedFile(name), std::ios::binary) << ReadFile(ServedFile(fixedFile));
    return name;
}

// What the test's listener saw, in order.
enum class Seen {
    kTotalSize,
    kTaskEnded,
    kFileExists,
    kConnectionStarted,
    kFirstPart,
    kFurtherPart,
    kConnectionEnded,
    kConnectionFailed,
    kReceived,
};

// One call to the listener, with the thread it came on, so that a test can tell a direct call from
// one that went through a queue.
struct Recorded {
    Seen event;
    int64_t a;  // the existing file's size with kFileExists, else the event's position or bytes
    std::thread::id thread;
};

// One listener per task: it carries the round's state itself.
class Recorder final : public DownloadListener {
  public:
    Recorder() {
        // Room for 65536 entries. A push_back that had to grow the vector on an engine thread
        // would use up part of the count that allocation_cap is running.
        events.reserve(1 << 16);  // recording allocates nothing while a test runs
    }
    void OnTotalSize(int64_t total, const std::string& localPath) override {
        // Calls come from more than one engine thread while the test thread may be reading, so
        // what is recorded is written under this mutex.
        std::lock_guard lock(mutex);
        events.push_back({Seen::kTotalSize, total, std::this_thread::get_id()});
        pathInUse = localPath;
    }
    void OnTaskEnded(const TaskEnd& end) override {
        std::lock_guard lock(mutex);
        events.push_back({Seen::kTaskEnded, end.bytes, std::this_thread::get_id()});
        // The flag and the results are written under one lock, so a test that learned of the end
        // through WaitForEnd finds succeeded, failure and endValue set.
        ended = true;
        succeeded = end.succeeded;
        failure = end.failure;
        endValue = end.bytes;
        signal.notify_all();
    }
    FileExistsAnswer OnFileExists(int64_t existingSize, int64_t, std::string& path) override {
        std::lock_guard lock(mutex);
        events.push_back({Seen::kFileExists, existingSize, std::this_thread::get_id()});
        // With an empty rewrittenPath the path goes back unchanged, so kUsePath then names the
        // file that already exists. AnswersToAnExistingFile uses both forms.
        if (!rewrittenPath.empty()) path = rewrittenPath;
        return answer;
    }
    bool WantsConnectionEvents() const override { return true; }
    void OnConnection(const ConnectionEvent& event) override {
        // Indexed by the numeric value of ConnectionEvent::Kind, so the entries must stay in the
        // order of that enum.
        static constexpr Seen kSeen[] = {Seen::kConnectionStarted, Seen::kFirstPart,
                                         Seen::kFurtherPart,       Seen::kConnectionEnded,
                                         Seen::kConnectionFailed,  Seen::kReceived};
        const bool received = event.kind == ConnectionEvent::Kind::kReceived;
        std::lock_guard lock(mutex);
        events.push_back({kSeen[static_cast<int>(event.kind)],
                          received ? event.bytes : event.position, std::this_thread::get_id()});
    }

    std::mutex mutex;
    std::condition_variable signal;
    std::vector<Recorded> events;
    bool ended = false;
    bool succeeded = false;
    // Stays -1 until the task has ended, because 0 is a real result: a task that received nothing
    // reports it.
    int64_t endValue = -1;
    TaskFailure failure;
    std::string pathInUse;
    FileExistsAnswer answer = FileExistsAnswer::kFreeName;
    std::string rewrittenPath;  // given back with kUsePath
};

class DownloadTest : public testing::Test {
  protected:
    void SetUp() override {
        recorder = std::make_shared<Recorder>();
        request = DownloadRequest{};
        request.connectTimeoutMs = 5000;
        request.sendTimeoutMs = 5000;
        request.receiveTimeoutMs = 10000;
        request.retryWaitMs = 20;
        request.maxTries = 5;
    }
    void TearDown() override {
        download.Release();
        WaitUntilIdle();
        std::remove(ServedFile(OwnName()).c_str());  // the copy ServeCopy made, if any
    }

    bool Start(const std::string& address, const std::string& localPath, int connections) {
        request.address = address;
        request.localPath = localPath;
        request.connections = connections;
        // A file left by an earlier run would bring OnFileExists and, with the default answer, a
        // numbered name. Tests that want an existing file call AddTask directly for that reason.
        RemoveLocalFile(localPath);
        return download.AddTask(request, recorder);
    }

    // kTaskEnded within the time, or false.
    bool WaitForEnd(milliseconds limit = milliseconds(30000)) {
        std::unique_lock lock(recorder->mutex);
        // The predicate is tested before the first wait as well, so an end reported before this
        // call is not missed.
        return recorder->signal.wait_for(lock, limit, [this] { return recorder->ended; });
    }

    // The end can be reported while the engine still holds the task, so this polls every 5 ms
    // until it is let go. After 3 s it gives up without failing the test; a following AddTask
    // would then be refused.
    void WaitUntilIdle() {
        const auto deadline = Clock::now() + milliseconds(3000);
        while (download.HoldsTask() && Clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(5));
        }
    }

    bool Saw(Seen event) {
        std::lock_guard lock(recorder->mutex);
        for (const Recorded& e : recorder->events) {
            if (e.event == event) return true;
        }
        return false;
    }

    // Fields a test sets before Start keep their values: Start overwrites just the address, the
    // local path and the number of connections.
    DownloadRequest request;
    std::shared_ptr<Recorder> recorder;
    Download download;
};

struct ModeCase {
    const char* mode;
    const char* file;
    int connections;
    bool complete;
    // The rows about waiting give the update's own receive time-out and retry
    // pause, and a time within which the task must have ended.
    int receiveTimeoutMs = 500;
    int retryMs = 20;
    int endWithinMs = 30000;
    const char* addressTail = "";   // written after the file's name in the address
    int64_t replyAtMost = 1 << 18;  // the bytes one reply brings at most
};

// googletest finds this overload through the argument's namespace and shows its text in failure
// messages instead of the raw bytes of the row.
void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.mode << " " << c.file;
}

// googletest wants unique names made of letters, digits and underscores, so the extension is cut
// off and rows that repeat a mode get a suffix. The row "cut", "random_1m.bin", 5 becomes
// cut_5_random_1m, and the same row with a pause of 5000 ms becomes cut_5_random_1m_updatepause.
std::string ModeCaseName(const testing::TestParamInfo<ModeCase>& info) {
    std::string file = info.param.file;
    file = file.substr(0, file.find('.'));
    std::string name =
        std::string(info.param.mode) + "_" + std::to_string(info.param.connections) + "_" + file;
    if (info.param.retryMs > 20) name += "_updatepause";
    if (*info.param.addressTail != '\0') name += "_with_fragment";
    return name;
}

class ServerModes : public DownloadTest, public testing::WithParamInterface<ModeCase> {};

// Every mode ends in one of two ways: a complete file with the source's
// digest, or a failed task that leaves no file.
TEST_P(ServerModes, CompleteFileOrFailureWithoutFile) {
    const ModeCase& c = GetParam();
    request.receiveTimeoutMs = c.receiveTimeoutMs;  // stall and slow use it
    request.retryWaitMs = c.retryMs;
    const std::string served = ServeCopy(c.file);
    const std::string local = OutPath(OwnName());
    ASSERT_TRUE(Start(Url(c.mode, served) + c.addressTail, local, c.connections));
    ASSERT_TRUE(WaitForEnd(milliseconds(c.endWithinMs)));
    const std::string source = ReadFile(ServedFile(served));
    EXPECT_EQ(recorder->succeeded, c.complete);
    EXPECT_EQ(recorder->failure.reason == FailureReason::kNone, c.complete);
    // A fragment is the reader's: no request carries it.
    const std::string logged = LoggedRequests("/" + std::string(c.mode) + "/" + served);
    EXPECT_EQ(logged.find('#'), std::string::npos);
    // No storm: an attempt that brings nothing is followed by a pause and
    // counts toward the tries, so each connection asks a few times for
    // nothing at most, besides the requests that bring the file's bytes and
    // the redirects followed.
    const int requests = CountOf(logged, "GET ");
    const int fileRequests =
        static_cast<int>(static_cast<int64_t>(source.size()) / c.replyAtMost) + 1;
    EXPECT_LE(requests, c.connections * (request.maxTries + 2) + fileRequests + 21) << logged;
    if (recorder->succeeded) {
        EXPECT_EQ(Sha256Hex(ReadFile(local)), Sha256Hex(source));
        EXPECT_EQ(recorder->endValue, static_cast<int64_t>(source.size()));
        EXPECT_EQ(recorder->pathInUse, local);
    } else {
        EXPECT_FALSE(LocalFileExists(local));
    }
    RemoveLocalFile(local);
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, ServerModes,
    testing::Values(ModeCase{"normal", "random_1m.bin", 5, true},
                    ModeCase{"normal", "random_1m.bin", 1, true},
                    ModeCase{"normal", "small_5000.bin", 5, true},
                    ModeCase{"noranges", "random_1m.bin", 5, true},
                    ModeCase{"redirect", "random_1m.bin", 5, true},
                    ModeCase{"cut", "random_1m.bin", 1, true},
                    ModeCase{"cut", "random_1m.bin", 5, true},
                    ModeCase{"shiftrange", "random_1m.bin", 5, false},
                    ModeCase{"slow", "random_100000.bin", 5, true},
                    ModeCase{"notfound", "random_1m.bin", 5, false},
                    ModeCase{"error502", "random_1m.bin", 5, false},
                    ModeCase{"nolength", "random_1m.bin", 5, false},
                    ModeCase{"redirectloop", "random_1m.bin", 1, false},
                    ModeCase{"bigheader", "random_1m.bin", 5, false},
                    ModeCase{"stall", "random_1m.bin", 1, false},
                    ModeCase{"cutnoranges", "random_1m.bin", 1, true},
                    ModeCase{"cutnoranges", "random_1m.bin", 5, true},
                    ModeCase{"chunked", "random_1m.bin", 5, false},
                    ModeCase{"chunkedlength", "random_1m.bin", 5, false},
                    ModeCase{"twolengths", "random_1m.bin", 5, false},
                    ModeCase{"partialfirst", "random_1m.bin", 5, true},
                    ModeCase{"partialfirst", "random_1m.bin", 1, true},
                    ModeCase{"changed", "random_1m.bin", 5, false},
                    ModeCase{"redirectcr", "random_1m.bin", 5, false},
                    ModeCase{"redirectlf", "random_1m.bin", 5, true},
                    ModeCase{"redirectspace", "random_1m.bin", 5, false},
                    ModeCase{"redirectschemerel", "random_1m.bin", 5, true},
                    ModeCase{"redirectrelative", "random_1m.bin", 5, true},
                    ModeCase{"redirectabsolute", "random_1m.bin", 5, true},
                    ModeCase{"redirecthttps", "random_1m.bin", 5, false},
                    ModeCase{"redirectuserinfo", "random_1m.bin", 5, false},
                    ModeCase{"junk", "random_1m.bin", 5, false},
                    ModeCase{"bodyonly", "random_1m.bin", 5, false},
                    ModeCase{"lfonly", "random_1m.bin", 5, true},
                    ModeCase{"status2000", "random_1m.bin", 5, false},
                    ModeCase{"keepalive", "random_1m.bin", 5, true},
                    ModeCase{"keepalive", "random_1m.bin", 1, true},
                    ModeCase{"keepalive", "small_5000.bin", 5, true},
                    ModeCase{"overrun", "random_100000.bin", 5, true, 500, 20, 30000, "", 1000},
                    ModeCase{"overrun", "random_100000.bin", 1, true, 500, 20, 30000, "", 1000},
                    // A short reply is asked again at once,
                    // not after the time-out or the pause.
                    ModeCase{"shortidle", "random_1m.bin", 5, true, 20000, 5000, 8000},
                    ModeCase{"shortidle", "random_1m.bin", 1, true, 20000, 5000, 8000},
                    ModeCase{"cut", "random_1m.bin", 5, true, 20000, 5000, 4000},
                    // A free connection takes over from a
                    // slow or silent one.
                    ModeCase{"trickle", "random_1m.bin", 5, true, 20000, 5000, 8000},
                    ModeCase{"stallbody", "random_1m.bin", 5, true, 20000, 5000, 8000},
                    ModeCase{"limitconn", "random_1m.bin", 5, true},
                    ModeCase{"status503at2", "random_1m.bin", 5, true},
                    ModeCase{"status503at3", "random_1m.bin", 5, true},
                    ModeCase{"status503at4", "random_1m.bin", 5, true},
                    ModeCase{"status503at6", "random_1m.bin", 5, true},
                    ModeCase{"status429at3", "random_1m.bin", 5, true},
                    // A busy first reply is an attempt like any other.
                    ModeCase{"status503at1", "random_1m.bin", 5, true},
                    ModeCase{"mirror301", "random_1m.bin", 5, true},
                    ModeCase{"mirror302", "random_1m.bin", 5, true},
                    ModeCase{"mirror303", "random_1m.bin", 5, true},
                    ModeCase{"mirror307", "random_1m.bin", 5, true},
                    ModeCase{"mirror308", "random_1m.bin", 5, true},
                    // Cut ranged replies bring nothing: each is followed
                    // by a pause, and the third by one plain reply.
                    ModeCase{"rangecut", "random_1m.bin", 5, true, 20000, 500, 4000},
                    ModeCase{"rangecut", "random_1m.bin", 1, true, 20000, 500, 4000},
                    ModeCase{"changedetag", "random_1m.bin", 5, false},
                    ModeCase{"changedifrange", "random_1m.bin", 5, false},
                    ModeCase{"changedlastmod", "random_1m.bin", 5, false},
                    ModeCase{"interim100", "random_1m.bin", 5, true},
                    ModeCase{"interim100", "random_1m.bin", 1, true},
                    ModeCase{"interim103", "random_1m.bin", 5, true},
                    ModeCase{"interimkept", "random_1m.bin", 5, true},
                    ModeCase{"interimkept", "random_1m.bin", 1, true},
                    ModeCase{"leadingzeros", "random_1m.bin", 5, true},
                    ModeCase{"leadingzeros", "random_1m.bin", 1, true},
                    ModeCase{"normal", "random_1m.bin", 5, true, 500, 20, 30000, "#x"},
                    ModeCase{"redirect", "random_1m.bin", 5, true, 500, 20, 30000, "#a/b#c"},
                    ModeCase{"error503", "random_1m.bin", 5, false}),
    ModeCaseName);

// Each failure ends the task with the reason where it was decided, within its
// time: a name that does not resolve is not retried for minutes.
TEST_F(DownloadTest, FailuresSayWhy) {
    struct Case {
        std::string address;  // a mode of the fault server, or a whole address
        int connections;
        FailureReason reason;
        int status;
        int retryIntervalMs;  // the pause between attempts (5 of them, or 999 with 5000)
        milliseconds within;
        const char* file = "random_100000.bin";  // one the first request does not cover whole
    };
    const std::string file = "/random_100000.bin";
    const std::vector<Case> cases = {
        {"notfound", 5, FailureReason::kStatus, 404, 20, milliseconds(5000)},
        // Every reply a 503 with Retry-After: 1, waited for five times.
        {"error503", 5, FailureReason::kStatus, 503, 20, milliseconds(8000)},
        {"redirectloop", 1, FailureReason::kTooManyRedirects, 0, 20, milliseconds(5000)},
        {"redirecthttps", 1, FailureReason::kBadRedirect, 0, 20, milliseconds(5000)},
        {"redirectuserinfo", 1, FailureReason::kBadRedirect, 0, 20, milliseconds(5000)},
        {"junk", 1, FailureReason::kNotHttp, 0, 20, milliseconds(5000)},
        {"status2000", 1, FailureReason::kNotHttp, 0, 20, milliseconds(5000)},
        {"nolength", 1, FailureReason::kNoLength, 0, 20, milliseconds(5000)},
        {"bigheader", 1, FailureReason::kHeaderTooLong, 0, 20, milliseconds(5000)},
        {"chunked", 1, FailureReason::kUnsupportedFraming, 0, 20, milliseconds(5000)},
        {"changed", 5, FailureReason::kFileChanged, 0, 20, milliseconds(5000), "random_1m.bin"},
        {"shiftrange", 5, FailureReason::kBadRange, 0, 20, milliseconds(5000)},
        {"stall", 1, FailureReason::kReceiveTimedOut, 0, 20, milliseconds(10000)},
        {"http://127.0.0.1:1/x.bin", 1, FailureReason::kConnectionRefused, 0, 20,
         milliseconds(5000)},
        // The real pause and count: a name is never retried that way.
        {"http://nosuch.invalid/x.bin", 1, FailureReason::kNameNotResolved, 0, 5000,
         milliseconds(10000)},
    };
    for (const Case& c : cases) {
        SetUp();
        request.receiveTimeoutMs = 300;
        request.retryWaitMs = c.retryIntervalMs;
        request.maxTries = c.retryIntervalMs == 5000 ? kDefaultTries : 5;
        const bool whole = c.address.find("://") != std::string::npos;
        const std::string address = whole ? c.address : Url(c.address, c.file);
        const std::string local = OutPath(OwnName());
        const auto began = Clock::now();
        ASSERT_TRUE(Start(address, local, c.connections)) << address;
        ASSERT_TRUE(WaitForEnd(c.within + milliseconds(2000))) << address;
        const auto took = Clock::now() - began;
        WaitUntilIdle();
        EXPECT_FALSE(recorder->succeeded) << address;
        EXPECT_FALSE(LocalFileExists(local)) << address;
        EXPECT_LT(took, c.within) << address;
        const TaskFailure failure = recorder->failure;
        if (c.reason == FailureReason::kNameNotResolved) {
            // A resolver that cannot answer at all says "lookup failed".
            EXPECT_TRUE(failure.reason == FailureReason::kNameNotResolved ||
                        failure.reason == FailureReason::kNameLookupFailed)
                << FailureText(failure);
        } else {
            EXPECT_EQ(FailureText(failure), FailureText({c.reason, c.status})) << address;
        }
    }
}

std::vector<std::pair<int64_t, int64_t>> AskedRanges(const std::string& logged);

// A served file of this test's own with size bytes of a fixed pattern.
std::string ServeGenerated(std::size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 24);
    }
    std::string name = OwnName();
    std::ofstream(ServedFile(name), std::ios::binary) << bytes;
    return name;
}

// Faults that end an attempt without a byte: each is followed by the pause
// (or the server's Retry-After), counts toward the limit, and is asked again
// by one connection at a time; a task that has had its first reply takes a
// failed lookup and a busy status as such attempts too.
TEST_F(DownloadTest, AttemptsWithoutBytesArePacedAndCounted) {
    struct Case {
        std::string address;  // a mode of the fault server, or a whole address
        std::size_t size;     // of a generated file; 0: random_1m.bin
        int connections;
        int maxTries;
        int retryWaitMs;
        FailureReason reason;     // kNone: a complete file
        int mostRequests;         // for the file, at the origin
        milliseconds atLeast;     // the pauses the attempts take
        const char* logged = "";  // a piece every run's requests carry
        int mostAskedTwice = -1;  // ranges asked again from the same byte; -1 unchecked
    };
    const std::vector<Case> cases = {
        // Every reply stops at byte 100 000 of 300 000: the bytes before the
        // cut are kept and asked again from there, then one connection asks
        // once a pause until the tries are spent. The file is two parts:
        // when the first connection spends its tries while the other stands
        // by (a loaded machine), the other asks after it with its own, so
        // the first request and two connections' tries at most.
        {"fixedcut", 300000, 5, 5, 250, FailureReason::kConnectionClosed, 11, milliseconds(1000),
         "Range: bytes=100000-"},
        // Each reply's header, then silence: a failure after the tries.
        {"silentbody", 0, 5, 3, 100, FailureReason::kReceiveTimedOut, 7, milliseconds(200)},
        {"http://127.0.0.1:1/x.bin", 0, 1, 3, 300, FailureReason::kConnectionRefused, 0,
         milliseconds(600)},
        // After the first reply a name that does not resolve is a passing
        // fault: the connection pauses and asks the address as given again.
        {"lookupfailat2", 0, 1, 5, 300, FailureReason::kNone, 3, milliseconds(300)},
        // A busy first reply is an attempt, waited for as the server says.
        {"status503at1", 0, 1, 5, 300, FailureReason::kNone, 3, milliseconds(300)},
        {"status502at1", 0, 1, 5, 300, FailureReason::kNone, 3, milliseconds(300)},
        {"status429at1", 0, 1, 5, 20, FailureReason::kNone, 3, milliseconds(900)},
        {"status503at1date", 0, 1, 5, 20, FailureReason::kNone, 3, milliseconds(900)},
        // A request sent ahead that is never answered turns sending ahead
        // off at once: one request lost, not one per range.
        {"noahead", 4 << 20, 1, 5, 20, FailureReason::kNone, 8, milliseconds(0), "", 1},
    };
    for (const Case& c : cases) {
        SetUp();
        request.receiveTimeoutMs = 500;
        request.maxTries = c.maxTries;
        request.retryWaitMs = c.retryWaitMs;
        const bool whole = c.address.find("://") != std::string::npos;
        const std::string served = c.size > 0 ? ServeGenerated(c.size) : ServeCopy("random_1m.bin");
        const std::string address = whole ? c.address : Url(c.address, served);
        const std::string local = OutPath(OwnName());
        const auto began = Clock::now();
        ASSERT_TRUE(Start(address, local, c.connections)) << address;
        ASSERT_TRUE(WaitForEnd(milliseconds(30000))) << address;
        const auto took = Clock::now() - began;
        WaitUntilIdle();
        const bool complete = c.reason == FailureReason::kNone;
        EXPECT_EQ(recorder->succeeded, complete)
            << address << ": " << FailureText(recorder->failure);
        EXPECT_EQ(FailureText(recorder->failure), FailureText({c.reason, 0})) << address;
        EXPECT_GE(took, c.atLeast) << address;
        if (complete) {
            EXPECT_EQ(Sha256Hex(ReadFile(local)), Sha256Hex(ReadFile(ServedFile(served))))
                << address;
        } else {
            EXPECT_FALSE(LocalFileExists(local)) << address;
        }
        if (!whole) {
            const std::string logged = LoggedRequests("/" + c.address + "/" + served + " ");
            const int requests = CountOf(logged, "GET ");
            EXPECT_LE(requests, c.mostRequests) << address;
            EXPECT_GE(requests, 2) << address;
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
            if (c.mostAskedTwice >= 0) {
                std::set<int64_t> starts;
                int twice = 0;
                for (const auto& range : AskedRanges(logged)) {
                    if (!starts.insert(range.first).second) ++twice;
                }
                EXPECT_LE(twice, c.mostAskedTwice) << logged;
            }
            std::printf(
                "%s: %d requests in %lld ms\n", c.address.c_str(), requests,
                static_cast<long long>(std::chrono::duration_cast<milliseconds>(took).count()));
        }
        RemoveLocalFile(local);
    }
}

TEST(FailureText, SaysWhy) {
    EXPECT_EQ(FailureText({FailureReason::kStatus, 503}), "status 503 from the server");
    EXPECT_EQ(FailureText({FailureReason::kNameNotResolved, 0}), "name not resolved");
    EXPECT_EQ(FailureText({FailureReason::kConnectionRefused, 0}), "connection refused");
    EXPECT_EQ(FailureText({FailureReason::kFileChanged, 0}), "file changed on the server");
    EXPECT_EQ(FailureText({FailureReason::kDiskFull, 0}), "disk full");
    EXPECT_EQ(FailureText({FailureReason::kNotHttp, 0}), "not an HTTP reply");
    EXPECT_EQ(FailureText({FailureReason::kTooManyRedirects, 0}), "too many redirects");
    // Every reason has a text of its own.
    std::set<std::string> texts;
    // Goes through the enum by number, so its values must run from 0 without gaps and kIncomplete
    // must be the last. Two reasons with the same text would leave the set smaller than the count
    // expected below.
    for (int r = 0; r <= static_cast<int>(FailureReason::kIncomplete); ++r)
        texts.insert(FailureText({static_cast<FailureReason>(r), 0}));
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(FailureReason::kIncomplete) + 1);
}

// The ranges asked for, as [first, last + 1) pairs, in the order logged.
std::vector<std::pair<int64_t, int64_t>> AskedRanges(const std::string& logged) {
    std::vector<std::pair<int64_t, int64_t>> ranges;
    const std::string key = "Range: bytes=";
    for (std::size_t at = logged.find(key); at != std::string::npos;
         at = logged.find(key, at + 1)) {
        const std::size_t dash = logged.find('-', at);
        const std::size_t end = logged.find('\r', at);
        const std::string last = logged.substr(dash + 1, end - dash - 1);
        // The last byte in the header is inclusive, so bytes=0-262143 becomes {0, 262144} and
        // neighbouring ranges meet without adding 1. An open range such as bytes=500- becomes
        // {500, -1}, which fails the caller's check that the end lies after the first byte.
        ranges.emplace_back(std::stoll(logged.substr(at + key.size(), dash - at - key.size())),
                            last.empty() ? -1 : std::stoll(last) + 1);
    }
    return ranges;
}

// The server logs what it receives unchanged, so the headers can be compared with their order and
// line ends. The strict check that the ranges cover the file once is made in keepalive mode; the
// other two modes are held to bounded ranges and the fixed header text.
TEST_F(DownloadTest, SendsTheRequestsByteForByte) {
    // Every request asks for a bounded range and leaves the connection open;
    // the first one for the first 256 KiB, the later ones name the first
    // reply's version (If-Range). Where the server keeps connections alive,
    // no byte is asked for twice, and fewer requests than connections' worth
    // of new connections are made.
    for (const std::string mode : {"keepalive", "normal", "slow"}) {
        SetUp();
        const std::string served = ServeCopy("random_1m.bin");
        const std::string local = OutPath(OwnName());
        ASSERT_TRUE(Start(Url(mode, served), local, 5));
        ASSERT_TRUE(WaitForEnd());
        WaitUntilIdle();
        ASSERT_TRUE(recorder->succeeded) << mode;
        const std::string host = "127.0.0.1:" + Port();
        const std::string head = "GET /" + mode + "/" + served + " HTTP/1.1\r\nHost: " + host +
                                 "\r\nAccept: */*\r\nReferer: http://" + host + "/" + mode +
                                 "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 5.00; Windows "
                                 "98)\r\n";
        const std::string tail = "Pragma: no-cache\r\nCache-Control: no-cache\r\n\r\n";
        const std::string logged = LoggedRequests("/" + mode + "/" + served + " ");
        // Byte 262143 is the last of the first 256 KiB, as counting starts at 0. The tail has to
        // follow the range directly, so this first request carries no If-Range.
        EXPECT_EQ(CountOf(logged, head + "Range: bytes=0-262143\r\n" + tail), 1) << logged;
        // Equal counts show that no request went out without a range.
        EXPECT_EQ(CountOf(logged, "GET "), CountOf(logged, "Range: bytes=")) << logged;
        EXPECT_EQ(CountOf(logged, "Connection:"), 0) << logged;
        const auto ranges = AskedRanges(logged);
        for (const auto& [first, end] : ranges) EXPECT_GT(end, first) << mode;  // bounded
        if (mode == "keepalive") {
            // One less than the requests, because the first one has no earlier reply whose version
            // it could name.
            EXPECT_EQ(CountOf(logged, "If-Range: \"v1\"\r\n"), CountOf(logged, "GET ") - 1)
                << logged;
            auto sorted = ranges;
            // Connections reach the log in no fixed order, so the ranges are sorted by their first
            // byte. Each must then begin where the one before ended: after {0, 262144} the next
            // has to start at 262144, and the last must end at 1048576, the size of the file.
            std::sort(sorted.begin(), sorted.end());
            int64_t covered = 0;
            for (const auto& [first, end] : sorted) {
                EXPECT_EQ(first, covered) << logged;  // no gap, no byte twice
                covered = end;
            }
            EXPECT_EQ(covered, 1 << 20);
        }
        RemoveLocalFile(local);
    }
}

// How many requests asked for the same byte at most.
int DeepestOverlap(const std::vector<std::pair<int64_t, int64_t>>& ranges, int64_t total) {
    std::vector<std::pair<int64_t, int>> edges;
    for (const auto& [first, end] : ranges) {
        edges.emplace_back(first, 1);
        edges.emplace_back(end < 0 ? total : end, -1);
    }
    std::sort(edges.begin(), edges.end());
    int depth = 0;
    int deepest = 0;
    for (const auto& edge : edges) deepest = std::max(deepest, depth += edge.second);
    return deepest;
}

// A server slow to begin its replies (a cache miss, a busy back end) is
// waited for as long as it showed it needs, and one slow to begin is not
// taken for one slow to send: no holder is raced, no byte asked twice.
TEST_F(DownloadTest, LateRepliesAreAwaitedNotRacedOverAndOver) {
    struct Case {
        const char* mode;
        int connections;
        int mostRequests;
        milliseconds within;
    };
    const Case cases[] = {
        // Every range but the first 0.7 s or 1.5 s late: the first request,
        // one per other connection, and one for the half of a part nobody
        // has asked for yet, taken by the first connection when it is done.
        {"lateranges700", 5, 7, milliseconds(4000)},
        {"lateranges1500", 5, 7, milliseconds(5000)},
        // Every header 1.5 s late, the first too: the request sent ahead is
        // awaited, not given up after a limit from before any reply.
        {"lateall1500", 1, 2, milliseconds(3600)},
        {"lateall1500", 5, 7, milliseconds(8000)},
    };
    for (const Case& c : cases) {
        SetUp();
        request.receiveTimeoutMs = 20000;
        // A name per row, so that each counts its own requests.
        const std::string served =
            OwnName("_" + std::string(c.mode) + "_" + std::to_string(c.connections) + ".bin");
        std::ofstream(ServedFile(served), std::ios::binary)
            << ReadFile(ServedFile("random_1m.bin"));
        const std::string local = OutPath(OwnName());
        const auto began = Clock::now();
        ASSERT_TRUE(Start(Url(c.mode, served), local, c.connections));
        ASSERT_TRUE(WaitForEnd(c.within + milliseconds(10000))) << c.mode;
        const auto took = Clock::now() - began;
        WaitUntilIdle();
        const std::string logged = LoggedRequests("/" + std::string(c.mode) + "/" + served + " ");
        const int requests = CountOf(logged, "GET ");
        EXPECT_TRUE(recorder->succeeded) << c.mode;
        EXPECT_EQ(Sha256Hex(ReadFile(local)), Sha256Hex(ReadFile(ServedFile("random_1m.bin"))))
            << c.mode;
        EXPECT_LT(took, c.within) << c.mode << " " << c.connections;
        EXPECT_LE(requests, c.mostRequests) << c.mode << " " << c.connections << ": " << logged;
        EXPECT_EQ(DeepestOverlap(AskedRanges(logged), 1 << 20), 1) << c.mode << ": " << logged;
        std::printf("%s, %d connections: %d requests in %lld ms\n", c.mode, c.connections, requests,
                    static_cast<long long>(std::chrono::duration_cast<milliseconds>(took).count()));
        RemoveLocalFile(local);
        RemoveLocalFile(ServedFile(served));
    }
}

TEST_F(DownloadTest, AReplyThatIsNotHttpIsNotRetried) {
    for (const std::string mode : {"junk", "bodyonly"}) {
        SetUp();
        request.maxTries = kDefaultTries;
        const std::string served = ServeCopy("small_5000.bin");
        const std::string local = OutPath(OwnName());
        ASSERT_TRUE(Start(Url(mode, served), local, 1));
        ASSERT_TRUE(WaitForEnd(milliseconds(10000))) << mode;
        WaitUntilIdle();
        EXPECT_FALSE(recorder->succeeded) << mode;
        EXPECT_EQ(recorder->endValue, 0) << mode;
        EXPECT_FALSE(LocalFileExists(local)) << mode;
        EXPECT_EQ(CountOf(LoggedRequests("/" + mode + "/" + served + " "), "GET "), 1) << mode;
    }
}

TEST_F(DownloadTest, ALocationNeverPutsUnsafeBytesOnTheWire) {
    // Refused (CR, space), or read as the header line it ends (bare LF); a
    // fragment is dropped. The requests that follow carry nothing injected.
    for (const std::string mode :
         {"redirectcr", "redirectspace", "redirectlf", "redirectabsolute"}) {
        SetUp();
        const std::string served = ServeCopy("random_100000.bin");
        const std::string local = OutPath(OwnName());
        ASSERT_TRUE(Start(Url(mode, served), local, 5));
        // Whether the download succeeds differs between these modes and is checked in ServerModes.
        // Here the task just has to end, so that its requests have been made before the log is
        // read.
        ASSERT_TRUE(WaitForEnd()) << mode;
        WaitUntilIdle();
        RemoveLocalFile(local);
    }
    // The log is searched whole and not through LoggedRequests, since injected bytes could form a
    // line or a request that does not match the test's own path.
    const std::string log = ReadFile(TAVELO_SERVER_LOG);
    EXPECT_EQ(log.find("X-Injected"), std::string::npos);
    EXPECT_EQ(log.find("#part"), std::string::npos);
    EXPECT_EQ(log.find(" X HTTP/1.1"), std::string::npos);
}

TEST_F(DownloadTest, AFullDiskIsAFileErrorWithoutAFile) {
    const std::string disk = TAVELO_SMALL_DISK;
    if (!LocalFileExists(disk + "/mounted"))
        GTEST_SKIP() << "no small tmpfs at " << disk << " (mount not allowed here)";
    // 1 MiB does not fit into 256 KiB: the space is reserved when the file is
    // made, so the task fails there instead of faulting on a page later.
    const std::string local = disk + "/" + OwnName();
    ASSERT_TRUE(Start(Url("normal", "random_1m.bin"), local, 5));
    ASSERT_TRUE(WaitForEnd());
    WaitUntilIdle();
    EXPECT_FALSE(recorder->succeeded);
    EXPECT_EQ(recorder->endValue, 1 << 20);
    EXPECT_EQ(FailureText(recorder->failure), "disk full");
    EXPECT_FALSE(LocalFileExists(local));
    // What fits is still fetched there.
    SetUp();
    ASSERT_TRUE(Start(Url("normal", "random_100000.bin"), local, 5));
    ASSERT_TRUE(WaitForEnd());
    WaitUntilIdle();
    EXPECT_TRUE(recorder->succeeded);
    EXPECT_EQ(Sha256Hex(ReadFile(local)), Sha256Hex(ReadFile(ServedFile("random_100000.bin"))));
    RemoveLocalFile(local);
#ifndef _WIN32
    // Room taken by another file after the file was made: the write says so
    // (through a mapping it would end the process). (Windows allocates the
    // whole file when it is made; Wine does not implement that request, so
    // there only the room looked at beforehand protects.)
    OutputFile file;
    ASSERT_TRUE(file.Create(local, 200000));
    {
        std::ofstream other(disk + "/filler", std::ios::binary);
        other << std::string(200000, 'f');
    }
    const std::string bytes(200000, 'b');
    EXPECT_FALSE(file.WriteAt(0, bytes.data(), 200000));
    file.Discard();
    RemoveLocalFile(disk + "/filler");
    EXPECT_FALSE(LocalFileExists(local));
#endif
}

TEST_F(DownloadTest, AnExceptionInATaskOrConnectionThreadFailsTheTask) {
    // The n-th allocation on the engine's threads fails: wherever it lands
    // but in a log line, the task ends through OnTaskEnded as a failure and
    // leaves no file.
    int fired = 0;
    for (int n : {1, 2, 3, 4, 5, 7, 10, 15, 20, 30, 50, 80, 120, 200}) {
        SetUp();
        const std::string local = OutPath(OwnName());
        RemoveLocalFile(local);
        // Arming exempts the calling thread, so allocations made by the test itself, such as those
        // inside Start, do not use up the count. It comes right before Start to keep the count on
        // this round's work.
        allocation_cap::FailNthForeignAllocation(n);
        ASSERT_TRUE(Start(Url("normal", "random_1m.bin"), local, 5));
        ASSERT_TRUE(WaitForEnd()) << n;
        WaitUntilIdle();
        // Read before disarming, because FailNthForeignAllocation(0) clears the flag as well.
        const bool failed = allocation_cap::Fired();
        allocation_cap::FailNthForeignAllocation(0);
        if (failed && !recorder->succeeded) {
            ++fired;
            EXPECT_NE(recorder->failure.reason, FailureReason::kNone) << n;
            EXPECT_FALSE(LocalFileExists(local)) << n;
        } else {
            // Not fired, or fired inside a log line, which is lost by design
            // (the debugger's sink always listens on Windows): a whole file.
            EXPECT_TRUE(recorder->succeeded) << n;
            EXPECT_EQ(Sha256Hex(ReadFile(local)), Sha256Hex(ReadFile(ServedFile("random_1m.bin"))))
                << n;
        }
        RemoveLocalFile(local);
    }
    // Fourteen counts are tried and at least ten must end in a failed task. Otherwise the test
    // could pass with a cap that hardly ever hits the engine, since the other branch accepts a
    // complete download.
    EXPECT_GE(fired, 10);
}

TEST_F(DownloadTest, FollowsTwentyRedirectsThenFails) {
    const std::string served = ServeCopy("small_5000.bin");
    ASSERT_TRUE(Start(Url("redirectloop", served), OutPath(OwnName()), 1));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(recorder->succeeded);
    EXPECT_EQ(recorder->endValue, 0);
    // The first request plus twenty followed redirects make 21. The task runs with one connection,
    // so no second one adds requests of its own.
    EXPECT_EQ(CountOf(LoggedRequests("/redirectloop/" + served + " "), "GET "), 21);
}

TEST_F(DownloadTest, ThroughAProxyWithoutRangesStillComplete) {
    const std::string served = ServeCopy("random_1m.bin");
    const std::string local = OutPath(OwnName());
    // The fault server plays the proxy. The host in the address below ends in .invalid, a domain
    // reserved so that it never resolves, so the download can only succeed if the proxy is asked
    // instead of the host.
    request.proxy = "127.0.0.1:" + Port();
    ASSERT_TRUE(Start("http://update.invalid/normal/" + served, local, 5));
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(recorder->succeeded);
    EXPECT_EQ(ReadFile(local), ReadFile(ServedFile(served)));
    const std::string logged = LoggedRequests("http://update.invalid/normal/" + served + " ");
    // Through a proxy the request target is the whole address. The expected text runs from
    // User-Agent straight to Proxy-Connection and the empty line, so this request carries no Range
    // header and the file comes in one piece.
    EXPECT_NE(logged.find("GET http://update.invalid/normal/" + served +
                          " HTTP/1.1\r\nHost: update.invalid\r\nUser-Agent: Mozilla/4.0 "
                          "(compatible; MSIE 5.00; Windows 98)\r\nProxy-Connection: "
                          "Keep-Alive\r\n\r\n"),
              std::string::npos)
        << logged;
    RemoveLocalFile(local);
}

TEST_F(DownloadTest, AnExistingFileGetsTheNextFreeNumber) {
    const std::string wanted = OutPath(OwnName("_Tavelo1月22最新.exe"));
    const std::string first = OutPath(OwnName("_Tavelo1月22最新(1).exe"));
    const std::string second = OutPath(OwnName("_Tavelo1月22最新(2).exe"));
    for (const std::string& p : {wanted, first, second}) RemoveLocalFile(p);
    for (const std::string& p : {wanted, first}) {
        OutputFile existing;
        ASSERT_TRUE(existing.Create(p, 7));
    }
    request.address = Url("normal", "small_5000.bin");
    request.localPath = wanted;
    ASSERT_TRUE(download.AddTask(request, recorder));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(recorder->succeeded);
    EXPECT_EQ(recorder->pathInUse, second);
    EXPECT_EQ(LocalFileSize(wanted), 7);
    EXPECT_EQ(LocalFileSize(first), 7);
    EXPECT_EQ(LocalFileSize(second), 5000);
    {
        // kFileExists comes directly on the connection's thread, kConnectionStarted
        // through the task's queue.
        std::lock_guard lock(recorder->mutex);
        auto find = [this](Seen event) {
            for (const Recorded& r : recorder->events)
                if (r.event == event) return &r;
            return static_cast<const Recorded*>(nullptr);
        };
        const Recorded* existing = find(Seen::kFileExists);
        const Recorded* started = find(Seen::kConnectionStarted);
        ASSERT_NE(existing, nullptr);
        ASSERT_NE(started, nullptr);
        EXPECT_EQ(existing->a, 7);  // the size of the file already there
        EXPECT_NE(existing->thread, started->thread);
    }
    for (const std::string& p : {wanted, first, second}) RemoveLocalFile(p);
}

TEST_F(DownloadTest, AnswersToAnExistingFile) {
    struct Case {
        FileExistsAnswer answer;
        bool rewrite;
        bool complete;
    } cases[] = {{FileExistsAnswer::kAbandon, false, false},
                 {FileExistsAnswer::kUsePath, true, true},
                 {FileExistsAnswer::kUsePath, false, false}};
    for (const Case& c : cases) {
        const std::string wanted =
            OutPath(OwnName("_" + std::to_string(static_cast<int>(c.answer)) + ".bin"));
        const std::string other =
            OutPath(OwnName("_" + std::to_string(static_cast<int>(c.answer)) + "_other.bin"));
        RemoveLocalFile(other);
        SetUp();
        recorder->answer = c.answer;
        if (c.rewrite) recorder->rewrittenPath = other;
        request.address = Url("normal", "small_5000.bin");
        request.localPath = wanted;
        RemoveLocalFile(wanted);
        {
            OutputFile existing;
            ASSERT_TRUE(existing.Create(wanted, 3));
        }
        ASSERT_TRUE(download.AddTask(request, recorder));
        ASSERT_TRUE(WaitForEnd());
        WaitUntilIdle();
        EXPECT_EQ(recorder->succeeded, c.complete) << static_cast<int>(c.answer);
        EXPECT_EQ(LocalFileSize(wanted), 3) << static_cast<int>(c.answer);
        EXPECT_EQ(LocalFileSize(other), c.complete ? 5000 : -1) << static_cast<int>(c.answer);
        RemoveLocalFile(wanted);
        RemoveLocalFile(other);
    }
}

TEST_F(DownloadTest, ReleaseStopsPromptlyAndLeavesNoFile) {
    const std::string served = ServeCopy("random_1m.bin");
    const std::string local = OutPath(OwnName());
    ASSERT_TRUE(Start(Url("slow", served), local, 2));
    const auto deadline = Clock::now() + milliseconds(10000);
    // Waits until at least 100000 of the 1048576 bytes are in, so that Release meets a transfer
    // that is well under way but far from done.
    while (download.DoneLength() < 100000 && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(5));
    }
    // Tells a loop that reached its count from one that ran into the 10 s limit.
    ASSERT_GE(download.DoneLength(), 100000);
    const auto released = Clock::now();
    download.Release();
    // The progress drops to 0 as soon as Release returns. How far the transfer got is found in
    // endValue, which must lie between 100000 and the full size.
    EXPECT_EQ(download.DoneLength(), 0);
    ASSERT_TRUE(WaitForEnd(milliseconds(2000)));
    // Measured from before the call to Release, so the time spent inside it counts towards the 500
    // ms.
    EXPECT_LT(Clock::now() - released, milliseconds(500));
    EXPECT_FALSE(recorder->succeeded);
    EXPECT_EQ(recorder->failure.reason, FailureReason::kStopped);
    EXPECT_GE(recorder->endValue, 100000);
    EXPECT_LT(recorder->endValue, 1 << 20);
    WaitUntilIdle();
    EXPECT_FALSE(LocalFileExists(local));
}

TEST_F(DownloadTest, ReleaseEndsTheRetryPauseAtOnce) {
    request.retryWaitMs = 5000;
    request.maxTries = kDefaultTries;
    // A port that was just let go: nobody listens there.
    ASSERT_TRUE(Start("http://127.0.0.1:1/never.bin", OutPath(OwnName()), 1));
    std::this_thread::sleep_for(milliseconds(100));
    const auto released = Clock::now();
    download.Release();
    ASSERT_TRUE(WaitForEnd(milliseconds(2000)));
    EXPECT_LT(Clock::now() - released, milliseconds(200));
    EXPECT_EQ(recorder->endValue, 0);
}

TEST_F(DownloadTest, DoneLengthIsZeroAfterTheEndAndAnotherTaskMayStart) {
    EXPECT_EQ(download.DoneLength(), 0);
    const std::string local = OutPath(OwnName());
    ASSERT_TRUE(Start(Url("normal", "random_100000.bin"), local, 5));
    // The same request was accepted one line earlier, so the refusal is due to the task that is
    // still running.
    EXPECT_FALSE(download.AddTask(request, recorder));  // one task at a time
    ASSERT_TRUE(WaitForEnd());
    WaitUntilIdle();
    EXPECT_EQ(download.DoneLength(), 0);
    EXPECT_TRUE(Saw(Seen::kTotalSize));
    EXPECT_TRUE(Saw(Seen::kFirstPart));
    EXPECT_TRUE(Saw(Seen::kReceived));
    EXPECT_TRUE(Saw(Seen::kConnectionEnded));
    // The new recorder starts without events, so the check below for a missing kTotalSize is not
    // misled by the first download.
    SetUp();
    ASSERT_TRUE(Start(Url("notfound", "random_100000.bin"), local, 5));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(recorder->succeeded);
    EXPECT_EQ(recorder->endValue, 0);
    // A reply of 404 must end the task before any size is announced to the listener.
    EXPECT_FALSE(Saw(Seen::kTotalSize));
    RemoveLocalFile(local);
}

TEST_F(DownloadTest, SpeedLimitHoldsForTheWholeTask) {
    const std::string local = OutPath(OwnName());
    request.speedLimit = 40000;  // 100000 bytes take at least 2 s
    const auto began = Clock::now();
    ASSERT_TRUE(Start(Url("normal", "random_100000.bin"), local, 2));
    ASSERT_TRUE(WaitForEnd());
    const auto took = Clock::now() - began;
    EXPECT_TRUE(recorder->succeeded);
    // 100000 bytes at 40000 a second take 2.5 s, so the bound of 2 s allows for some bytes passing
    // early. If each of the two connections had the limit to itself, 1.25 s would be enough and
    // this check would fail.
    EXPECT_GE(took, milliseconds(2000));
    EXPECT_LT(took, milliseconds(10000));
    RemoveLocalFile(local);
}

TEST_F(DownloadTest, RefusedAddressesAndPaths) {
    const std::string dir = TAVELO_DOWNLOAD_OUT;
    const std::string fits = dir + "/" + std::string(259 - dir.size() - 5, 'p') + ".bin";
    ASSERT_EQ(fits.size(), 259u);
    const std::string tooLong = dir + "/" + std::string(260 - dir.size() - 5, 'p') + ".bin";
    request.address = Url("normal", "small_5000.bin");
    request.localPath = tooLong;
    EXPECT_FALSE(download.AddTask(request, recorder));
    request.localPath = fits;
    // Plain HTTP only: the other schemes are refused before any thread starts.
    for (const char* address : {"https://127.0.0.1/x.bin", "ftp://127.0.0.1/x.bin",
                                "mms://127.0.0.1/x", "rtsp://127.0.0.1/x", "HTTPS://127.0.0.1/x"}) {
        request.address = address;
        EXPECT_FALSE(download.AddTask(request, recorder)) << address;
    }
    request.address = "http://127.0.0.1";
    EXPECT_FALSE(download.AddTask(request, recorder));
    // User information is refused at once: it would be looked up as part of
    // the name, and the password would travel in clear text.
    for (const std::string& address : {"http://u:p@127.0.0.1:" + Port() + "/normal/small_5000.bin",
                                       "http://u@127.0.0.1:" + Port() + "/normal/small_5000.bin"}) {
        request.address = address;
        EXPECT_FALSE(download.AddTask(request, recorder)) << address;
    }
    EXPECT_FALSE(download.HoldsTask());

    ASSERT_TRUE(Start(Url("normal", "small_5000.bin"), fits, 1));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(recorder->succeeded);
    EXPECT_EQ(LocalFileSize(fits), 5000);
    RemoveLocalFile(fits);
}

}  // namespace
