#include "net/fetch_threads.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace tavelo {

namespace {

// Shared by the threads and the starter, so that it outlives whichever goes
// last (the threads wait for work until the process ends).
struct Pool {
    std::mutex lock;
    std::condition_variable work;
    std::deque<std::function<void()>> queue;
    std::size_t waiting = 0;  // threads waiting for work
};

void Serve(const std::shared_ptr<Pool>& pool) {
    std::unique_lock<std::mutex> hold(pool->lock);
    for (;;) {
        ++pool->waiting;
        pool->work.wait(hold, [&] { return !pool->queue.empty(); });
        --pool->waiting;
        std::function<void()> next = std::move(pool->queue.front());
        pool->queue.pop_front();
        hold.unlock();
        next();
        next = nullptr;
        hold.lock();
    }
}

}  // namespace

bool RunOnFetchThread(std::function<void()> work) {
    static const std::shared_ptr<Pool> pool = std::make_shared<Pool>();
    std::lock_guard<std::mutex> hold(pool->lock);
    if (pool->waiting <= pool->queue.size()) {
        try {
            std::thread([p = pool] { Serve(p); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
    }
    pool->queue.push_back(std::move(work));
    pool->work.notify_one();
    return true;
}

}  // namespace tavelo
