// The fetch threads: kept from one fetch to the next, and a fetch that hangs
// does not hold the next one up.
#include "net/fetch_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace tavelo;

namespace {

using namespace std::chrono_literals;

// Runs work on a fetch thread and waits until it is done; the thread's id.
std::thread::id RunAndWait(std::function<void()> work = [] {}) {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::thread::id ran;
    EXPECT_TRUE(RunOnFetchThread([&] {
        work();
        std::lock_guard<std::mutex> hold(lock);
        ran = std::this_thread::get_id();
        finished = true;
        done.notify_one();
    }));
    std::unique_lock<std::mutex> hold(lock);
    EXPECT_TRUE(done.wait_for(hold, 5s, [&] { return finished; }));
    return ran;
}

TEST(FetchThreads, OneThreadCarriesFetchesThatFollowEachOther) {
    const std::thread::id first = RunAndWait();
    EXPECT_NE(first, std::this_thread::get_id());
    // Give the thread the moment to wait for work again.
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(RunAndWait(), first) << "fetch " << i;
    }
}

TEST(FetchThreads, AFetchThatHangsDoesNotHoldUpTheNext) {
    std::mutex lock;
    std::condition_variable release;
    bool released = false;
    std::thread::id hanging;
    ASSERT_TRUE(RunOnFetchThread([&] {
        std::unique_lock<std::mutex> hold(lock);
        hanging = std::this_thread::get_id();
        release.wait(hold, [&] { return released; });
    }));
    const std::thread::id next = RunAndWait();
    {
        std::lock_guard<std::mutex> hold(lock);
        EXPECT_NE(next, hanging);
        released = true;
    }
    release.notify_one();
    // Both threads wait for work again: the next fetch runs on one of them.
    std::this_thread::sleep_for(50ms);
    const std::thread::id after = RunAndWait();
    EXPECT_TRUE(after == next || after == hanging);
}

}  // namespace
