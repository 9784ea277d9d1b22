// The seam between the download's task thread and the user-interface thread:
// the update's listener runs on a real download's task thread while
// another thread runs the end of the program as the runtime does (the end's
// flag, the exit hook's Release, the post target closed). Under
// ThreadSanitizer a plain flag or target here is a reported race.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ui/ui_thread_seam.h"
#include "download/download.h"
#include "download/download_request.h"
#include "update/update_download_events.h"

using namespace tavelo;

namespace {

// A loopback port where nothing listens: every connect is refused.
uint16_t RefusedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    uint16_t port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

void CloseUpdateWindow() {}

// One download and one end of the program; also the user-interface thread's
// queue, as far as the seam reaches it. The target goes once Close has
// returned: a post after that is counted late.
struct Round final : UpdateSurroundings {
    UiThreadSeam seam;
    mutable std::atomic<int> endingSeen{0};
    std::atomic<int> installs{0}, failures{0}, refusedPosts{0};
    std::atomic<int> postsReceived{0}, latePosts{0};
    std::atomic<bool> targetGone{false};

    std::mutex mutex;
    std::condition_variable signal;
    int tasksEnded = 0;

    bool ProgramIsEnding() const override {
        const bool ending = seam.Ending();
        if (ending) ++endingSeen;
        return ending;
    }
    bool IsProgramFile(const Text&) const override { return false; }
    void RemoveFile(const Text&) override {}
    void Install() override { ++installs; }
    void ReportFailure() override {
        ++failures;
        if (!seam.Post(CloseUpdateWindow)) ++refusedPosts;
    }
    // The seam's target is the round itself.
    void OpenSeam() { seam.Open(this, ReceivePost); }
    static bool ReceivePost(void* target, std::unique_ptr<UiRoutine>& routine) {
        Round& round = *static_cast<Round*>(target);
        ++round.postsReceived;
        if (round.targetGone.load()) ++round.latePosts;
        routine.reset();  // taken, as the queue would
        return true;
    }
};

// The update's listener, and the count of the task ends it has seen.
class RoundListener final : public DownloadListener {
  public:
    explicit RoundListener(Round& round) : round_(round), update_(round) {}
    void OnTotalSize(int64_t total, const std::string& localPath) override {
        update_.OnTotalSize(total, localPath);
    }
    void OnTaskEnded(const TaskEnd& end) override {
        update_.OnTaskEnded(end);
        std::lock_guard lock(round_.mutex);
        ++round_.tasksEnded;
        round_.signal.notify_all();
    }

  private:
    Round& round_;
    UpdateDownloadListener update_;
};

}  // namespace

// The task fails on its own (every connect refused, a few quick retries)
// while the end of the program begins after a varying delay: the listener
// either sees the end and says nothing, or reports the failure, whose post
// reaches the user-interface thread only while the seam is open. The first
// round's task retries until it is released (it must be silent), the last
// round's end waits for the task's own end (it must report).
TEST(UpdateSeam, TheTaskEndAndTheProgramEndMeetFromTwoThreads) {
    const uint16_t port = RefusedPort();
    ASSERT_NE(port, 0);
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/Tavelo.exe";
    const std::string localPath = ::testing::TempDir() + "tavelo_seam_update.exe";
    constexpr int kLastDelayMs = 40;
    for (int delayMs = 0; delayMs <= kLastDelayMs; delayMs += 2) {
        const bool onlyReleaseEnds = delayMs == 0;
        const bool endAfterTheTask = delayMs == kLastDelayMs;
        SCOPED_TRACE("end after " + std::to_string(delayMs) + " ms");
        Round round;
        int postsAtClose = -1;
        Download download;
        std::thread ui([&] {
            round.OpenSeam();
            DownloadRequest request;
            request.retryWaitMs = 3;
            request.maxTries = onlyReleaseEnds ? 1000000 : 6;
            request.address = address;
            request.localPath = localPath;
            request.connections = 5;
            if (!download.AddTask(request, std::make_shared<RoundListener>(round))) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            if (endAfterTheTask) {
                std::unique_lock lock(round.mutex);
                round.signal.wait_for(lock, std::chrono::seconds(20),
                                      [&] { return round.tasksEnded > 0; });
            }
            // The end sequence: the flag, the exit hook's release, the target gone.
            round.seam.MarkEnding();
            download.Release();
            round.seam.Close();
            postsAtClose = round.postsReceived.load();
        });
        ui.join();
        {
            std::unique_lock lock(round.mutex);
            ASSERT_TRUE(round.signal.wait_for(lock, std::chrono::seconds(20),
                                              [&] { return round.tasksEnded > 0; }));
        }
        // The task has ended and detached itself; nothing of this round is used after it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (download.HoldsTask() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(download.HoldsTask());
        EXPECT_EQ(round.tasksEnded, 1);
        EXPECT_EQ(round.installs.load(), 0);
        // Exactly one outcome: silence once the end was seen, else the report.
        EXPECT_EQ(round.endingSeen.load() + round.failures.load(), 1);
        // A post reaches the user-interface thread only while the seam is open.
        EXPECT_EQ(round.postsReceived.load(), round.failures.load() - round.refusedPosts.load());
        EXPECT_EQ(round.postsReceived.load(), postsAtClose);
        if (onlyReleaseEnds) {
            EXPECT_EQ(round.failures.load(), 0);
        }
        if (endAfterTheTask) {
            EXPECT_EQ(round.failures.load(), 1);
        }
    }
}

// The listener reports failed tasks from a thread of its own, as fast as it
// can, while the end of the program closes the seam: each report either
// reaches the target before it goes or is refused, and after the end has
// begun the listener says nothing.
TEST(UpdateSeam, ReportsFromAnotherThreadNeverReachTheGoneTarget) {
    for (int delayUs : {0, 50, 200, 1000}) {
        SCOPED_TRACE("end after " + std::to_string(delayUs) + " us");
        Round round;
        round.OpenSeam();
        UpdateDownloadListener update(round);
        std::atomic<bool> started{false};
        int calls = 0;
        std::thread task([&] {
            started = true;
            // A failed task's end, until the end is seen.
            while (round.endingSeen.load() == 0) {
                update.OnTaskEnded(TaskEnd{});
                ++calls;
            }
        });
        while (!started.load()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        round.seam.MarkEnding();
        round.seam.Close();
        round.targetGone = true;
        task.join();
        EXPECT_EQ(round.latePosts.load(), 0);
        // Every call reported but the last, which saw the end.
        EXPECT_EQ(round.failures.load(), calls - 1);
        EXPECT_EQ(round.postsReceived.load(), round.failures.load() - round.refusedPosts.load());
        EXPECT_EQ(round.endingSeen.load(), 1);
    }
}

namespace {

// A routine carries its state across: the target gets it whole and runs it
// once; a refused one is released at once, and nothing is left behind.
std::vector<std::unique_ptr<UiRoutine>> g_queue;
bool QueuePost(void*, std::unique_ptr<UiRoutine>& routine) {
    g_queue.push_back(std::move(routine));
    return true;
}

}  // namespace

TEST(UiThreadSeam, APostedRoutineCarriesItsStateAndARefusedOneIsReleased) {
    UiThreadSeam seam;
    static int target;
    auto state = std::make_shared<int>(0);
    EXPECT_FALSE(seam.Post([state] { ++*state; })) << "not open yet";
    EXPECT_EQ(state.use_count(), 1);

    seam.Open(&target, QueuePost);
    std::thread other([&] { EXPECT_TRUE(seam.Post([state] { *state += 10; })); });
    other.join();
    ASSERT_EQ(g_queue.size(), 1u);
    EXPECT_EQ(state.use_count(), 2) << "the queued routine holds its state";
    (*g_queue.front())();
    g_queue.clear();
    EXPECT_EQ(*state, 10);
    EXPECT_EQ(state.use_count(), 1);

    seam.Close();
    EXPECT_FALSE(seam.Post([state] { ++*state; }));
    EXPECT_EQ(state.use_count(), 1);
    EXPECT_TRUE(g_queue.empty());
}

namespace {

// What the listener told the program, counted.
struct CountingSurroundings final : UpdateSurroundings {
    bool ProgramIsEnding() const override { return false; }
    bool IsProgramFile(const Text&) const override { return program; }
    void RemoveFile(const Text&) override { ++removals; }
    void Install() override { ++installs; }
    void ReportFailure() override { ++failures; }
    bool program = true;
    int installs = 0, failures = 0, removals = 0;
};

}  // namespace

// The task's end keeps its bytes for the bar, and a task stopped on purpose
// (the session released) ends without a word.
TEST(UpdateListener, TheEndKeepsItsBytesAndASilencedTaskSaysNothing) {
    const struct {
        bool silenced, succeeded, program;
        int installs, failures, removals;
    } cases[] = {
        {false, true, true, 1, 0, 0}, {false, true, false, 0, 1, 1}, {false, false, true, 0, 1, 0},
        {true, true, true, 0, 0, 0},  {true, false, true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CountingSurroundings around;
        around.program = c.program;
        UpdateDownloadListener listener(around);
        EXPECT_EQ(listener.BytesAtEnd(), -1);
        listener.OnTotalSize(1000, "x.exe");
        if (c.silenced) listener.Silence();
        TaskEnd end;
        end.succeeded = c.succeeded;
        end.bytes = 1000;
        end.localPath = "x.exe";
        listener.OnTaskEnded(end);
        EXPECT_EQ(listener.FileSize(), 1000);
        EXPECT_EQ(listener.BytesAtEnd(), 1000);
        EXPECT_EQ(around.installs, c.installs);
        EXPECT_EQ(around.failures, c.failures);
        EXPECT_EQ(around.removals, c.removals);
    }
}
