/*
 * Keeps a process-wide count of the workers no object joins, guarded by a mutex with a condition
 * variable woken as each one ends, along with the quit flag, the program's own pool and the checks
 * registered for the main thread. waitForAll brings these together: it waits on both pools and
 * then on the count, and repeats until the count and both pools' active threads are zero at once
 * or the deadline passes.
 */
#include "platform/Workers.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// `running` changes only under `mutex`, and `changed` is notified after each decrement so a waiter
// looks at the count again.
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

// Read and written without the mutex; being atomic, a worker on any thread sees beginQuit at its
// next check.
std::atomic_bool s_quitting{false};

// How often the wait on the main thread runs its checks.
constexpr std::chrono::milliseconds kCheckEvery{100};

// Used on the main thread only.
std::vector<std::function<void()>>& checks() {
    static std::vector<std::function<void()>> list;
    return list;
}

// False before the application object exists or once it is gone, so waitForAll then runs no
// checks.
bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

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
    // Notified after the lock is released, so a woken waitForAll can take the mutex at once.
    c.changed.notify_all();
}

std::shared_ptr<Workers::Running> Workers::running() { return std::make_shared<Running>(); }

QThreadPool* Workers::pool() {
    static QThreadPool* const p = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("Workers"));
        return made;
    }();
    return p;
}

bool Workers::quitHasBegun() { return s_quitting.load(); }

void Workers::beginQuit() { s_quitting = true; }

void Workers::forgetQuit() { s_quitting = false; }

void Workers::checkWhileWaiting(std::function<void()> check) { checks().push_back(std::move(check)); }

int Workers::waitForAll(std::chrono::milliseconds limit) {
    Counter& c = counter();
    QThreadPool* pools[] = {Workers::pool(), QThreadPool::globalInstance()};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Milliseconds until `until`, clamped to 0..INT_MAX because waitForDone takes an int; a time
    // already past gives 0 and never a negative value.
    const auto left = [](std::chrono::steady_clock::time_point until) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        return int(std::clamp<std::chrono::milliseconds::rep>(ms.count(), 0, INT_MAX));
    };
    const bool checking = onMainThread() && !checks().empty();
    // The pool's tasks and the counted threads may start one another: wait until
    // both are empty at once.
    for (;;) {
        if (checking)
            for (const std::function<void()>& check : checks()) check();
        // With checks, each round waits at most kCheckEvery, so a 5 s limit runs them up to about
        // 50 times; without checks one round may use the whole limit.
        const auto until = checking ? std::min(deadline, std::chrono::steady_clock::now() + kCheckEvery) : deadline;
        for (QThreadPool* pool : pools) pool->waitForDone(left(until));
        std::unique_lock lock(c.mutex);
        c.changed.wait_until(lock, until, [&c] { return c.running == 0; });
        int atWork = c.running;
        for (QThreadPool* pool : pools) atWork += pool->activeThreadCount();
        // A pool task may start a counted thread and the reverse, so another round follows until
        // both are idle together.
        if (atWork == 0 || left(deadline) == 0) return atWork;
    }
}
