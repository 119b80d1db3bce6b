#include "platform/Workers.h"

#include <QThreadPool>

#include <atomic>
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

void Workers::waitForAll() {
    Counter& c = counter();
    // The pool's tasks and the counted threads may start one another: wait until
    // both are empty at once.
    for (;;) {
        QThreadPool::globalInstance()->waitForDone();
        std::unique_lock lock(c.mutex);
        c.changed.wait(lock, [&c] { return c.running == 0; });
        if (QThreadPool::globalInstance()->activeThreadCount() == 0) return;
    }
}
