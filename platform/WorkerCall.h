#pragma once
// Work that may touch a drive that stops answering (a movie, an export folder on a sleeping
// NAS), run where it cannot hold the window: on a thread of its own that nothing joins, so
// a thread the drive holds is left behind, counted for the quit's bound like every worker.
// Its result comes back by a queued call on the context's thread, and not at all once the
// context is gone; what the work uses it must own (captured by value or jointly).
#include "platform/Workers.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

namespace Workers {

template <class Result>
void runThen(QObject* context, std::function<Result()> work, std::function<void(const Result&)> done) {
    auto result = std::make_shared<Result>();
    QThread* thread = QThread::create([work = std::move(work), result, running = Workers::running()] { *result = work(); });
    QObject::connect(thread, &QThread::finished, context, [result, done = std::move(done)] { done(*result); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

}  // namespace Workers
