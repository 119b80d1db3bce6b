#pragma once
// Work that may touch a drive that stops answering (a movie, an export folder on a sleeping
// NAS), run where it cannot hold the window: on a thread of its own that nothing joins, so
// a thread the drive holds is left behind, counted for the quit's bound like every worker.
// Its result comes back by a queued call on the context's thread, and not at all once the
// context is gone; what the work uses it must own (captured by value or jointly).
#include "platform/Workers.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace Workers {

template <class Result>
void runThen(QObject* context, std::function<Result()> work, std::function<void(Result)> done) {
    auto result = std::make_shared<Result>();
    QThread* thread = QThread::create([work = std::move(work), result, running = Workers::running()] { *result = work(); });
    QObject::connect(thread, &QThread::finished, context, [result, done = std::move(done)] { done(std::move(*result)); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->setObjectName(QStringLiteral("WorkerCall"));
    thread->start();
}

// What work waited for by runAndWaitForDrive tells the wait: when it asks its drive and
// when the drive has answered. Shared by the work and the wait; any thread.
class DriveQuestions {
public:
    using Clock = std::chrono::steady_clock;
    // A question to the drive begins (one is open as the work starts).
    void asking() { m_openSince.store(Clock::now().time_since_epoch().count()); }
    // The open question has its answer: what the work does next is its own.
    void answered() { m_openSince.store(0); }
    // How long the open question has waited; zero when none is open.
    Clock::duration waited() const {
        const Clock::rep since = m_openSince.load();
        return since ? Clock::now().time_since_epoch() - Clock::duration(since) : Clock::duration::zero();
    }

private:
    std::atomic<Clock::rep> m_openSince{Clock::now().time_since_epoch().count()};
};

// Work that asks its drive, run as runThen runs it, with each question to the drive bounded
// by `limit`: `done` gets the result, or `noAnswer` is called once a question has waited
// that long (then `done` never is; the work is left to end on its own). `limit` bounds the
// questions, not the work on their answers (pictures decoded and fitted): a busy machine
// that makes that work slow is not taken for a drive that does not answer. Neither is
// called once the context is gone.
template <class Result>
void runThenForDrive(QObject* context, std::function<Result(DriveQuestions&)> work, std::chrono::milliseconds limit,
                     std::function<void(Result)> done, std::function<void()> noAnswer) {
    // Shared with the work, which may outlive the context.
    auto questions = std::make_shared<DriveQuestions>();
    // The watch lives as long as neither has been called; owned by the context.
    auto* look = new QTimer(context);
    const QPointer<QTimer> watch(look);
    look->setInterval(std::clamp(limit / 10, std::chrono::milliseconds(10), std::chrono::milliseconds(100)));
    QObject::connect(look, &QTimer::timeout, context, [look, questions, limit, noAnswer = std::move(noAnswer)] {
        if (questions->waited() < limit) return;
        look->stop();
        look->deleteLater();
        noAnswer();
    });
    look->start();
    runThen<Result>(
        context, [work = std::move(work), questions] { return work(*questions); },
        [watch, done = std::move(done)](Result r) {
            if (!watch || !watch->isActive()) return;
            watch->stop();
            watch->deleteLater();
            done(std::move(r));
        });
}

// The same for the main thread when what it does next needs the result (the pictures that
// go into a page, the encoding a panel proposes): an event loop runs until the result comes
// or a question waited its limit, with the user's input held back, so the window keeps
// drawing and a quit is heard. Nothing when a question waited that long.
template <class Result>
std::optional<Result> runAndWaitForDrive(std::function<Result(DriveQuestions&)> work,
                                         std::chrono::milliseconds limit) {
    std::optional<Result> result;
    QEventLoop loop;
    runThenForDrive<Result>(
        &loop, std::move(work), limit,
        [&result, &loop](Result r) {
            result = std::move(r);
            loop.quit();
        },
        [&loop] { loop.quit(); });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

// The same for work that is one question to its drive: `limit` bounds the whole work.
template <class Result>
std::optional<Result> runAndWait(std::function<Result()> work, std::chrono::milliseconds limit) {
    return runAndWaitForDrive<Result>([work = std::move(work)](DriveQuestions&) { return work(); }, limit);
}

// What a long-lived worker shares with the object that started it, when a drive may hold
// the worker (a decoder, a maker of pictures): the worker's calls reach the object on its
// thread while it lives, and the object's end waits only a little for the worker. Owned
// jointly by the two; the worker is counted by Workers::running() from before it starts.
template <class Owner>
class OwnerLink {
public:
    explicit OwnerLink(Owner* owner) : m_owner(owner) {}

    // Calls `call(owner)` on the owner's thread, unless the owner has let go (then never,
    // and the answer is false). Posted under the lock: the owner lets go under it, and
    // what was posted before goes with the owner.
    template <class Call>
    bool post(Call call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Owner* o = m_owner;
        if (o) QMetaObject::invokeMethod(o, [o, call] { call(o); }, Qt::QueuedConnection);
        return o != nullptr;
    }
    // The worker's last step.
    void workerEnded() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
        m_endedChanged.notify_all();
    }
    // Whether the worker has ended, waiting at most `limit` for it.
    bool waitEnded(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_endedChanged.wait_for(lock, limit, [this] { return m_ended; });
    }
    // The owner's end, for a worker nothing joins: nothing more reaches the owner.
    void letGo() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_owner = nullptr;
    }
    // The owner's end, once it has told the worker to stop: nothing more reaches it, and the
    // worker is joined when it returns within `limit`. One that does not is inside a call the
    // file system does not answer: it is left behind, and ends on its own.
    void letGo(std::thread& worker, std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_owner = nullptr;
        if (!worker.joinable()) return;
        if (m_endedChanged.wait_for(lock, limit, [this] { return m_ended; })) {
            lock.unlock();
            worker.join();
        } else {
            worker.detach();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_endedChanged;
    bool m_ended = false;
    Owner* m_owner;
};

}  // namespace Workers
