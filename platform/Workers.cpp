#include "platform/Workers.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>

namespace {

struct Counter {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
};

Counter& counter() {
    // Never destroyed: a worker may still leave after static destruction began.
    static Counter* c = new Counter;
    return *c;
}

std::atomic_bool s_quitting{false};

}  // namespace

Workers::Running::Running() {
    const std::lock_guard lock(counter().mutex);
    ++counter().running;
}

Workers::Running::~Running() {
    Counter& c = counter();
    {
        const std::lock_guard lock(c.mutex);
        --c.running;
    }
    c.changed.notify_all();
}

std::shared_ptr<Workers::Running> Workers::running() { return std::make_shared<Running>(); }

bool Workers::quitHasBegun() { return s_quitting.load(); }

void Workers::beginQuit() { s_quitting = true; }

void Workers::forgetQuit() { s_quitting = false; }

int Workers::waitForAll(std::chrono::milliseconds limit) {
    Counter& c = counter();
    QThreadPool* pool = QThreadPool::globalInstance();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto left = [deadline] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return int(std::clamp<std::chrono::milliseconds::rep>(ms.count(), 0, INT_MAX));
    };
    // The pool's tasks and the counted threads may start one another: wait until
    // both are empty at once.
    for (;;) {
        pool->waitForDone(left());
        std::unique_lock lock(c.mutex);
        c.changed.wait_until(lock, deadline, [&c] { return c.running == 0; });
        const int atWork = c.running + pool->activeThreadCount();
        if (atWork == 0 || left() == 0) return atWork;
    }
}
