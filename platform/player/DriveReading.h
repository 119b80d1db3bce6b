#pragma once
// Reads a movie's drive off the GUI thread: a drive that stopped answering (a share that
// fell asleep while its movies were in use) holds any thread that asks it anything, for
// minutes or for ever. The reading runs on a thread of its own, counted as a worker of
// the quit (Workers.h), and its answer comes back by a queued call on `context`'s thread,
// or never when `context` has gone by then. A thread the drive holds is left to end on
// its own; what it reads is its own. Nothing starts once the quit has begun (no answer).
// An open file is closed the same way (closeOffThread).
#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/PathPresence.h"
#include "platform/ThreadName.h"
#include "platform/WorkerCall.h"
#include "platform/Workers.h"

namespace DriveReading {

template <typename Result>
void read(QObject* context, std::function<Result()> reading, std::function<void(Result)> answer) {
    if (!context || !QCoreApplication::instance() || Workers::quitHasBegun()) return;
    Workers::runThen<Result>(context, std::move(reading), std::move(answer));
}

// A reading of `path` whose answer the user waits for (a picture to add): as read(), but
// one that has not come after `wait` has the file's drive asked, and a drive that does not
// answer calls `silent` instead; the answer is then dropped if it ever comes. Exactly one of
// `answer` and `silent` is called, on `context`'s thread (neither once `context` has gone).
template <typename Result>
void readOrTellSilent(QObject* context, const QString& path, std::function<Result()> reading,
                      std::function<void(Result)> answer, std::function<void()> silent,
                      std::chrono::milliseconds wait) {
    if (!context || !QCoreApplication::instance() || Workers::quitHasBegun()) return;
    // Settled once either side has been called; only the context's thread touches it.
    auto settled = std::make_shared<bool>(false);
    read<Result>(context, std::move(reading), [settled, answer = std::move(answer)](Result result) {
        if (std::exchange(*settled, true)) return;
        answer(std::move(result));
    });
    // Slow to come: decoding, or held by a drive that stopped answering. The drive is asked.
    QTimer::singleShot(wait, context, [context, path, settled, silent = std::move(silent)] {
        if (*settled) return;
        PathPresence::ask({path}, context, [path, settled, silent](const QHash<QString, PathPresence::Found>& found) {
            if (*settled || found.value(path).answered) return;
            *settled = true;
            silent();
        });
    });
}

// Ends `object` (an open movie file) on a thread of its own, counted like a reading:
// closing a file asks its drive (a flush), which a drive that stopped answering holds.
template <typename T>
void closeOffThread(std::unique_ptr<T> object) {
    if (!object) return;
    // The worker owns it alone: with a copy kept here, a worker done first would leave the
    // closing to this thread.
    try {
        std::thread([held = std::move(object), running = Workers::running()]() mutable {
            ThreadName::set("DriveRelease");
            held.reset();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: it ended here, with the function object.
    }
}

}  // namespace DriveReading
